/*
 * Turns option text into a bounded integer or a count of minutes, with an empty optional for
 * malformed or out-of-range input. The date parser checks the layout, passes each fixed-width
 * field through the integer parser, then converts to minutes and back to catch days the month
 * lacks.
 */
#pragma once

#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>

#include "common/civil_time.h"

// Strict parsing of the tools' option values.

namespace quillomere::bench {

inline std::optional<std::int64_t> ParseInteger(std::string_view text, std::int64_t least,
                                                std::int64_t most) {
  std::int64_t value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // Both bounds are inclusive. Leftover characters are refused too: "1e3" stops at the 'e', short
  // of the end.
  if (ec != std::errc() || ptr != end || value < least || value > most) return std::nullopt;
  return value;
}

// "YYYY-MM-DD" or "YYYY-MM-DDThh:mm", a real Gregorian date of years
// 1583-9999 (the program's calendar), as minutes (common/civil_time.h).
inline std::optional<std::int64_t> ParseLocalMinute(std::string_view text) {
  // Settled first, so that the fixed positions read below lie inside the text.
  if (text.size() != 10 && text.size() != 16) return std::nullopt;
  if (text[4] != '-' || text[7] != '-') return std::nullopt;
  const auto year = ParseInteger(text.substr(0, 4), 1583, 9999);
  const auto month = ParseInteger(text.substr(5, 2), 1, 12);
  const auto day = ParseInteger(text.substr(8, 2), 1, 31);
  // A bare date keeps these zeros and means 00:00.
  std::optional<std::int64_t> hour = 0;
  std::optional<std::int64_t> minute = 0;
  if (text.size() == 16) {
    if (text[10] != 'T' || text[13] != ':') return std::nullopt;
    hour = ParseInteger(text.substr(11, 2), 0, 23);
    minute = ParseInteger(text.substr(14, 2), 0, 59);
  }
  if (!year || !month || !day || !hour || !minute) return std::nullopt;
  const ClockFields t{static_cast<int>(*year), static_cast<int>(*month), static_cast<int>(*day),
                        static_cast<int>(*hour), static_cast<int>(*minute), 0};
  const std::int64_t m = MinutesFromCivil(t);
  // 2023-02-30 comes back as another date.
  const ClockFields back = CivilFromMinutes(m);
  // Hour and minute, already within range, cannot shift the date.
  if (back.year != t.year || back.month != t.month || back.day != t.day) return std::nullopt;
  return m;
}

}  // namespace quillomere::bench
