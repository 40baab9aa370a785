#pragma once

#include <cstdint>

#include "phase/clock_fields.h"

// Proleptic Gregorian calendar <-> whole minutes, for walking long spans of
// wall-clock time without a time-zone database. Minute 0 is 1970-01-01 00:00.

namespace quillomere::bench {

inline constexpr std::int64_t kMinutesPerDay = 1440;
// The tray program reads its clock as UTC+9.
inline constexpr std::int64_t kLocalOffsetMinutes = 9 * 60;

// Days from 1970-01-01 to year-month-day (month 1-12, day 1-31).
constexpr std::int64_t DaysFromCivil(std::int64_t y, int m, int d) {
  y -= m <= 2 ? 1 : 0;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  const std::int64_t mp = (m + 9) % 12;
  const std::int64_t doy = (153 * mp + 2) / 5 + d - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

constexpr ClockFields CivilFromMinutes(std::int64_t minutes) {
  std::int64_t days = minutes / kMinutesPerDay;
  std::int64_t rest = minutes % kMinutesPerDay;
  if (rest < 0) {
    rest += kMinutesPerDay;
    --days;
  }
  const std::int64_t z = days + 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t doe = z - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  const int y = static_cast<int>(yoe + era * 400 + (m <= 2 ? 1 : 0));
  return {y, m, d, static_cast<int>(rest / 60), static_cast<int>(rest % 60), 0};
}

constexpr std::int64_t MinutesFromCivil(const ClockFields& t) {
  return DaysFromCivil(t.year, t.month, t.day) * kMinutesPerDay + t.hour * 60 + t.minute;
}

static_assert(DaysFromCivil(1970, 1, 1) == 0);
static_assert(DaysFromCivil(2000, 3, 1) - DaysFromCivil(2000, 2, 28) == 2);
static_assert(CivilFromMinutes(MinutesFromCivil({1583, 1, 1, 23, 59, 0})).hour == 23);
static_assert(CivilFromMinutes(MinutesFromCivil({9999, 12, 31, 23, 0, 0})).day == 31);
static_assert(CivilFromMinutes(MinutesFromCivil({1900, 3, 1, 0, 0, 0})).month == 3);

}  // namespace quillomere::bench
