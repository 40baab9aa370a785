#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

// The tray program has no log and no console: each failure is told once to
// the system debugger channel (OutputDebugString, what DebugView and
// debuggers show), so that a failure that repeats every second does not
// flood it.

namespace quillomere::tray {

class FailureLog {
 public:
  using Sink = void (*)(std::string_view line);
  explicit FailureLog(Sink sink) : sink_(sink) {}

  // Passes the text on the first time it is reported; later reports of the
  // same text are dropped. The texts are remembered by a 64-bit hash, up to
  // kRemembered of them (a program with that many distinct failures says
  // the rest again).
  void Report(std::string_view failure);

  static constexpr std::size_t kRemembered = 64;

 private:
  Sink sink_;
  std::array<std::uint64_t, kRemembered> reported_{};
  std::size_t count_ = 0;
};

}  // namespace quillomere::tray
