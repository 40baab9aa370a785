#pragma once

#include <cstdint>

namespace quillomere {

// What the tip says, as values: the lit share and the phase, the next full
// and new Moon. The shells turn it into words in their own form and local
// time; it says something new exactly when one of these changes.
struct TipMoment {
  int percent = 0;
  bool waxing = false;
  std::int64_t nextFullMoon = 0;  // UTC seconds
  std::int64_t nextNewMoon = 0;

  // The tip names the sooner event first.
  bool fullFirst() const { return nextFullMoon < nextNewMoon; }

  friend bool operator==(const TipMoment& a, const TipMoment& b) {
    return a.percent == b.percent && a.waxing == b.waxing && a.nextFullMoon == b.nextFullMoon &&
           a.nextNewMoon == b.nextNewMoon;
  }
  friend bool operator!=(const TipMoment& a, const TipMoment& b) { return !(a == b); }
};

}  // namespace quillomere
