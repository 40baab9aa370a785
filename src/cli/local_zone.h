#pragma once

#include <cstdint>
#include <optional>

#include "cursor/phase_cursor.h"

// What the command asks of the machine: its time zone, its UTC clock and the
// user's hemisphere. One small function each, over the platform's own
// time-zone support (the C library's tz database on Linux, the Windows
// time-zone API on Windows), so that no rule is written by hand.

namespace quillomere::cli {

// The machine's UTC offset at a UTC instant, in seconds east of Greenwich,
// daylight saving included; empty when the system cannot tell.
std::optional<int> LocalOffsetAt(std::int64_t utcSeconds);

// Seconds since 1970-01-01T00:00:00Z by the system clock.
std::int64_t UtcNow();

// The hemisphere when none is asked for: north on Linux; on Windows the
// user's region, as the tray program takes it.
Hemisphere DefaultHemisphere();

}  // namespace quillomere::cli
