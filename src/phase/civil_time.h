#pragma once

#include <cstdint>

#include "phase/clock_fields.h"

// Proleptic Gregorian calendar <-> whole seconds since 1970-01-01 00:00, and
// the step from UTC to the UTC+9 wall clock that the series' time base
// expects. Pure and exact: whole numbers only, no time-zone rules.

namespace quillomere {

inline constexpr std::int64_t kSecondsPerDay = 86400;
// The phase computation reads its clock fields as UTC+9; every other offset
// of that clock (the pipeline's hours, the tools' minutes) is this one.
inline constexpr std::int64_t kProgramClockOffsetSeconds = 9 * 3600;

// The years the computation takes: the Gregorian calendar rule starts in
// 1583, and a four-digit year ends with 9999.
inline constexpr int kFirstYear = 1583;
inline constexpr int kLastYear = 9999;

constexpr bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// Month 1-12.
constexpr int DaysInMonth(int year, int month) {
  constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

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

constexpr std::int64_t SecondsFromCivil(const ClockFields& t) {
  return DaysFromCivil(t.year, t.month, t.day) * kSecondsPerDay + t.hour * 3600 + t.minute * 60 + t.second;
}

constexpr ClockFields CivilFromSeconds(std::int64_t seconds) {
  std::int64_t days = seconds / kSecondsPerDay;
  std::int64_t rest = seconds % kSecondsPerDay;
  if (rest < 0) {
    rest += kSecondsPerDay;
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
  return {y, m, d, static_cast<int>(rest / 3600), static_cast<int>(rest % 3600 / 60), static_cast<int>(rest % 60)};
}

// The UTC+9 wall-clock fields of a UTC reading: the clock the phase
// computation takes, the same for a user anywhere on Earth.
constexpr ClockFields ProgramClockFromUtc(const ClockFields& utc) {
  return CivilFromSeconds(SecondsFromCivil(utc) + kProgramClockOffsetSeconds);
}

// The same for an instant in UTC seconds since 1970.
constexpr ClockFields ProgramClockAt(std::int64_t utcSeconds) {
  return CivilFromSeconds(utcSeconds + kProgramClockOffsetSeconds);
}

}  // namespace quillomere
