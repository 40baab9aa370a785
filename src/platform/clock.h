#pragma once

#include <cstdint>
#include <optional>

#include "phase/clock_fields.h"

// The machine's clock and its time zone, once per system, over the
// platform's own time-zone support (the C library's tz database on Linux,
// the Windows time-zone API on Windows), so that no rule is written by hand.
// The shells and quillomere-phase all read them here.

namespace quillomere::platform {

// Seconds since 1970-01-01T00:00:00Z by the system clock: one reading, so
// that a date and a time of day never come from two instants.
std::int64_t UtcNow();

// The machine's UTC offset at a UTC instant, in seconds east of Greenwich,
// daylight saving included; empty when the system cannot tell.
std::optional<int> LocalOffsetAt(std::int64_t utcSeconds);

// A UTC instant on the machine's wall clock, where the user reads the tip;
// UTC itself when the system cannot tell the offset.
ClockFields LocalFieldsAt(std::int64_t utcSeconds);

}  // namespace quillomere::platform
