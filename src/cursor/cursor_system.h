#pragma once

#include <string_view>

// The cursor calls the core makes, kept behind an interface so that the core
// builds and is tested without <windows.h>. The tray program fills it with
// user32; tests fill it with a recording fake.

namespace quillomere {

// An opaque cursor handle; null means "no cursor".
using CursorHandle = void*;

class CursorSystem {
 public:
  virtual ~CursorSystem() = default;

  // Loads one of the program's cursor files by its bare name ("moon18.cur").
  // Where the file is looked up is the implementation's business. Returns null
  // when the file cannot be loaded.
  virtual CursorHandle LoadCursorFile(std::string_view bareName) = 0;

  // Makes the handle the system's normal arrow. On success the system owns
  // the handle; on failure it stays the caller's.
  virtual bool SetSystemArrow(CursorHandle cursor) = 0;

  // Frees a handle the system did not take.
  virtual void DestroyCursor(CursorHandle cursor) = 0;

  // Puts the user's own pointer back (the user's cursor scheme or theme).
  // Returns false where the system cannot do that; the default arrow file
  // is then installed instead.
  virtual bool ReloadCursorScheme() = 0;
};

// For a shell that cannot change the pointer here (no cursor files, no
// display): it loads nothing, so nothing is ever installed, and there is
// nothing of the user's to put back.
class NoCursorSystem final : public CursorSystem {
 public:
  CursorHandle LoadCursorFile(std::string_view) override { return nullptr; }
  bool SetSystemArrow(CursorHandle) override { return false; }
  void DestroyCursor(CursorHandle) override {}
  bool ReloadCursorScheme() override { return true; }
};

}  // namespace quillomere
