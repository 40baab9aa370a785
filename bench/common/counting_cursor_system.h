#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "cursor/cursor_system.h"

// A cursor system that installs nothing and counts what it is asked to do:
// every load succeeds with a handle of its own, every arrow is taken.

namespace quillomere::bench {

class CountingCursorSystem final : public CursorSystem {
 public:
  CursorHandle LoadCursorFile(std::string_view bareName) override {
    ++loads;
    lastFile.assign(bareName);
    return &handle_;
  }
  bool SetSystemArrow(CursorHandle cursor) override {
    ++installs;
    if (cursor != &handle_) ++foreignHandles;
    return true;
  }
  void DestroyCursor(CursorHandle) override { ++destroyed; }
  bool ReloadCursorScheme() override {
    ++schemeReloads;
    return true;
  }

  std::int64_t loads = 0;
  std::int64_t installs = 0;
  std::int64_t foreignHandles = 0;  // arrows that were not a handle we gave out
  std::int64_t destroyed = 0;
  std::int64_t schemeReloads = 0;
  std::string lastFile;

 private:
  char handle_ = 0;
};

}  // namespace quillomere::bench
