#pragma once

#include <cstdint>

// The Moon goes back in place of a fresh arrow at most once per gap. Another
// program that puts its own arrow back each time ours appears (a second copy
// on another display server connection, a theme tool) would otherwise turn
// the pair into a loop that burns the processor. A notice inside the gap is
// not lost: one reapply waits for the gap's end.

namespace quillomere::linux_shell {

class ReapplyLimit {
 public:
  explicit ReapplyLimit(std::int64_t gapMs) : gapMs_(gapMs) {}

  // A fresh arrow came at nowMs: true when the Moon may go back now;
  // otherwise one reapply waits.
  bool Ask(std::int64_t nowMs);
  // Milliseconds until the waiting reapply is due; -1 when none waits.
  int DueInMs(std::int64_t nowMs) const;
  // True, once, when the waiting reapply is due at nowMs.
  bool TakeDue(std::int64_t nowMs);

 private:
  std::int64_t gapMs_;
  bool applied_ = false;
  std::int64_t lastMs_ = 0;
  bool waiting_ = false;
};

}  // namespace quillomere::linux_shell
