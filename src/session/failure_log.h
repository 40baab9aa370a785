#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

// Every failure of a shell is told once, so that one that repeats every
// second does not flood the log. The sink is the shell's: the system
// debugger channel on Windows (the tray program has no console), standard
// error on Linux.

namespace quillomere {

class FailureLog {
 public:
  using Sink = void (*)(std::string_view line);
  explicit FailureLog(Sink sink) : sink_(sink) {}

  // Passes the text on the first time it is reported; later reports of the
  // same text are dropped. The texts are remembered by a 64-bit hash, up to
  // kRemembered of them (a program with that many distinct failures says
  // the rest again).
  void Report(std::string_view failure) { Report(failure, failure); }

  // The same with the text told apart from what makes it the same failure:
  // `key` is remembered, `text` (which may carry changing detail) is said.
  void Report(std::string_view key, std::string_view text);

  // The failure is over (the thing worked): the next report of `key` is
  // told again.
  void Forget(std::string_view key);

  static constexpr std::size_t kRemembered = 64;

 private:
  Sink sink_;
  std::array<std::uint64_t, kRemembered> reported_{};
  std::size_t count_ = 0;
};

}  // namespace quillomere
