#pragma once

#include <functional>
#include <set>
#include <string>
#include <string_view>

// The tray program has no log and no console: each failure is told once to
// the system debugger channel (OutputDebugString, what DebugView and
// debuggers show), so that a failure that repeats every second does not
// flood it.

namespace quillomere::tray {

class FailureLog {
 public:
  using Sink = std::function<void(std::string_view line)>;
  explicit FailureLog(Sink sink) : sink_(std::move(sink)) {}

  // Passes the text on the first time it is reported; later reports of the
  // same text are dropped.
  void Report(std::string_view failure);

 private:
  Sink sink_;
  std::set<std::string, std::less<>> reported_;
};

}  // namespace quillomere::tray
