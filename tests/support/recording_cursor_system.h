#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "cursor/cursor_system.h"

namespace quillomere::fakes {

// Records every cursor call in order, as text ("load moon18.cur",
// "set moon18.cur", "destroy moon18.cur", "reload scheme"), and can be told to
// fail a load, a set or the scheme's reload.
class RecordingCursorSystem final : public CursorSystem {
 public:
  bool loadFails = false;
  bool setFails = false;
  bool schemeFails = false;
  std::vector<std::string> calls;

  CursorHandle LoadCursorFile(std::string_view bareName) override {
    calls.push_back("load " + std::string(bareName));
    if (loadFails) return nullptr;
    names_.emplace_back(bareName);
    // A handle is an index into names_, plus one so that none is null.
    return reinterpret_cast<CursorHandle>(names_.size());
  }

  bool SetSystemArrow(CursorHandle cursor) override {
    calls.push_back("set " + NameOf(cursor));
    return !setFails;
  }

  void DestroyCursor(CursorHandle cursor) override { calls.push_back("destroy " + NameOf(cursor)); }

  bool ReloadCursorScheme() override {
    calls.push_back("reload scheme");
    return !schemeFails;
  }

  std::vector<std::string> TakeCalls() {
    std::vector<std::string> taken;
    taken.swap(calls);
    return taken;
  }

 private:
  std::string NameOf(CursorHandle cursor) const {
    const auto index = reinterpret_cast<std::size_t>(cursor);
    return index >= 1 && index <= names_.size() ? names_[index - 1] : std::string("<null>");
  }

  std::vector<std::string> names_;
};

// The recording fake, plus what the system does in answer to a cursor call:
// the broadcast of a settings change reaches the shell while the call is
// still running.
class AnsweringCursorSystem final : public CursorSystem {
 public:
  std::function<void()> onCursorChange;
  RecordingCursorSystem record;

  CursorHandle LoadCursorFile(std::string_view bareName) override { return record.LoadCursorFile(bareName); }
  bool SetSystemArrow(CursorHandle cursor) override {
    const bool taken = record.SetSystemArrow(cursor);
    Answer();
    return taken;
  }
  void DestroyCursor(CursorHandle cursor) override { record.DestroyCursor(cursor); }
  bool ReloadCursorScheme() override {
    const bool reloaded = record.ReloadCursorScheme();
    Answer();
    return reloaded;
  }

 private:
  void Answer() {
    if (onCursorChange) onCursorChange();
  }
};

}  // namespace quillomere::fakes
