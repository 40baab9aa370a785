#pragma once

// The one OS-dependent input of the phase computation. The core never reads
// the clock itself: the tray program fills this with the Windows local time,
// the command with the instant it was given, and the tests with fixed values.

namespace quillomere {

struct LocalDateTime {
  int year = 0;
  int month = 0;
  int day = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;
};

class LocalClock {
 public:
  virtual ~LocalClock() = default;
  // One reading of the local wall clock, all six fields from the same instant.
  virtual LocalDateTime Now() const = 0;
};

}  // namespace quillomere
