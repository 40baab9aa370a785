#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "phase/clock_fields.h"

// Instants as the command reads and writes them: ISO 8601
// "YYYY-MM-DDThh:mm:ss" followed by "Z", "+hh:mm" or "-hh:mm", or by nothing
// for the machine's local time (daylight saving included).

namespace quillomere::cli {

struct ParsedInstant {
  bool ok = false;
  ClockFields fields;                // as written
  std::optional<int> offsetSeconds;  // empty: the machine's local time
  std::string error;                 // when !ok: why, without the quoted text
};

// Strict: exactly the form above, a real Gregorian date, hours 0-23,
// minutes and seconds 0-59, an offset within +-18:00, nothing after it.
ParsedInstant ParseInstant(std::string_view text);

// The UTC offset of the machine's time zone at a UTC instant, in seconds
// east of Greenwich; empty when the system cannot tell.
using LocalOffsetFunction = std::optional<int> (*)(std::int64_t utcSeconds);

struct ResolvedInstant {
  bool ok = false;
  std::int64_t utcSeconds = 0;  // since 1970-01-01T00:00:00Z
  int offsetSeconds = 0;        // of the instant as the user wrote or meant it
  std::string error;
};

// The instant in UTC. A local time the zone skips (the hour lost in spring)
// is an error; one it passes through twice is its first occurrence. The
// UTC+9 clock reading must fall in the years the computation takes
// (1583-9999).
ResolvedInstant ResolveInstant(const ParsedInstant& parsed, LocalOffsetFunction localOffsetAt);

// Parse and resolve in one step.
ResolvedInstant ReadInstant(std::string_view text, LocalOffsetFunction localOffsetAt);

// "YYYY-MM-DDThh:mm:ss", and with an offset ("Z" for 0, else "+hh:mm", or
// "+hh:mm:ss" for an offset with seconds).
std::string FormatInstant(const ClockFields& instant);
std::string FormatInstant(const ClockFields& instant, int offsetSeconds);

}  // namespace quillomere::cli
