#pragma once

#include <X11/Xlib.h>

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "cursor/cursor_system.h"
#include "linux/x11_handles.h"

// The CursorSystem seam on X11. A phase cursor is made from the program's
// Xcursor file at the size nearest the user's, named as the arrow, and put
// in place of every cursor in the server carrying an arrow name
// (XFixesChangeCursorByName); the root window gets it too, so that windows
// without a cursor of their own show it. The user's pointer comes back the
// same way, from the user's own theme.

namespace quillomere::linux_shell {

class X11CursorSystem final : public CursorSystem {
 public:
  // cursorFolder holds the Xcursor files (moon1 ... moon20, default).
  X11CursorSystem(Display* display, std::filesystem::path cursorFolder, int size);
  ~X11CursorSystem() override;
  X11CursorSystem(const X11CursorSystem&) = delete;
  X11CursorSystem& operator=(const X11CursorSystem&) = delete;

  CursorHandle LoadCursorFile(std::string_view bareName) override;
  bool SetSystemArrow(CursorHandle cursor) override;
  void DestroyCursor(CursorHandle cursor) override;
  bool ReloadCursorScheme() override;

  // Whether the server shows the picture we last installed: our own change
  // coming back as a notice, not a fresh arrow of some program.
  bool ShowsOurs(const XFixesCursorImage& shown) const;

 private:
  Display* display_;
  std::filesystem::path folder_;
  int size_;
  std::map<Cursor, UniqueXcursorImages> loaded_;  // handed out, not yet installed
  Cursor installed_ = None;
  UniqueXcursorImages installedImages_;
  std::map<std::string, bool, std::less<>> reportedFiles_;  // each unreadable file logged once
};

}  // namespace quillomere::linux_shell
