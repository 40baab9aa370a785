/*
 * Passes a failure text to the sink; a null sink is skipped.
 */
#include "tray/failure_log.h"

namespace quillomere::tray {

void FailureLog::Report(std::string_view failure) {
  if (reported_.find(failure) != reported_.end()) return;
  reported_.emplace(failure);
  if (sink_) sink_(failure);
}

}  // namespace quillomere::tray
