#pragma once

#include <cstdint>
#include <optional>

// The next full and new Moon a tooltip names, kept between ticks: each is
// searched for (NextFullMoon, NextNewMoon, tens of microseconds) only when
// it must be, not once a second.

namespace quillomere {

class NextMoonEvents {
 public:
  // Brings both up to date for the UTC second utcNow. Each is searched again
  // the first time, once it has passed, and when it lies more than a month
  // ahead, which only a clock set back can make. Returns whether either
  // changed.
  bool Update(std::int64_t utcNow);

  // UTC seconds; valid once Update has run.
  std::int64_t fullMoon() const { return full_.value_or(0); }
  std::int64_t newMoon() const { return new_.value_or(0); }

 private:
  std::optional<std::int64_t> full_;
  std::optional<std::int64_t> new_;
};

}  // namespace quillomere
