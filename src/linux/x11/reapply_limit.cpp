/*
 * Limits reapplies to one per gap and keeps at most one request waiting for the gap's end.
 */
#include "linux/x11/reapply_limit.h"

namespace quillomere::linux_shell {

bool ReapplyLimit::Ask(std::int64_t nowMs) {
  // A clock that went back counts as a gap that has passed.
  if (!applied_ || nowMs - lastMs_ >= gapMs_ || nowMs < lastMs_) {
    applied_ = true;
    lastMs_ = nowMs;
    // This reapply also serves the one that waited.
    waiting_ = false;
    return true;
  }
  waiting_ = true;
  return false;
}

int ReapplyLimit::DueInMs(std::int64_t nowMs) const {
  if (!waiting_) return -1;
  // With a gap of 100 and the last reapply at 1000, 70 are left at 1030 and none at 1100.
  const std::int64_t left = lastMs_ + gapMs_ - nowMs;
  if (left <= 0 || nowMs < lastMs_) return 0;
  return static_cast<int>(left);
}

bool ReapplyLimit::TakeDue(std::int64_t nowMs) {
  if (!waiting_ || DueInMs(nowMs) > 0) return false;
  waiting_ = false;
  applied_ = true;
  lastMs_ = nowMs;
  return true;
}

}  // namespace quillomere::linux_shell
