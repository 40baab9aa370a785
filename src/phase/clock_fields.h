#pragma once

// The six fields of a wall-clock reading, the only input of the phase
// computation. The core never reads a clock: each shell reads its own and
// passes the fields in.

namespace quillomere {

struct ClockFields {
  int year = 0;
  int month = 0;  // 1-12
  int day = 0;    // 1-31
  int hour = 0;   // 0-23
  int minute = 0;
  int second = 0;
};

constexpr bool operator==(const ClockFields& a, const ClockFields& b) {
  return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour &&
         a.minute == b.minute && a.second == b.second;
}
constexpr bool operator!=(const ClockFields& a, const ClockFields& b) { return !(a == b); }

}  // namespace quillomere
