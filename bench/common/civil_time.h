#pragma once

#include <cstdint>

#include "phase/civil_time.h"
#include "phase/clock_fields.h"

// Whole minutes of wall-clock time, for walking long spans without a
// time-zone database. Minute 0 is 1970-01-01 00:00.

namespace quillomere::bench {

inline constexpr std::int64_t kMinutesPerDay = 1440;
// The program's UTC+9 clock, in minutes.
inline constexpr std::int64_t kLocalOffsetMinutes = quillomere::kProgramClockOffsetSeconds / 60;

using quillomere::DaysFromCivil;

constexpr ClockFields CivilFromMinutes(std::int64_t minutes) {
  return quillomere::CivilFromSeconds(minutes * 60);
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
