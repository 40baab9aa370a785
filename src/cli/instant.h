#pragma once

#include <string>
#include <string_view>

#include "phase/clock_fields.h"

// Local wall-clock instants as the command reads and writes them:
// "YYYY-MM-DDThh:mm:ss", the same six fields the tray program takes from its
// clock.

namespace quillomere::cli {

struct ParsedInstant {
  bool ok = false;
  ClockFields value;
  std::string error;  // when !ok: why, without the quoted text
};

// Strict: exactly the form above, a real Gregorian date after 1582, hours
// 0-23, minutes and seconds 0-59, nothing after the seconds.
ParsedInstant ParseInstant(std::string_view text);

std::string FormatInstant(const ClockFields& instant);

}  // namespace quillomere::cli
