#pragma once

#include <string_view>

#include "cursor/cursor_system.h"
#include "session/failure_log.h"
#include "tray/module_path.h"

// The cursor calls over user32. Cursor files are read from the executable's
// own folder with the wide-character API, at the size the system draws its
// pointer; the current directory is never searched.

namespace quillomere::tray {

class Win32CursorSystem final : public CursorSystem {
 public:
  explicit Win32CursorSystem(FailureLog& failures) : failures_(failures) {}

  // The pointer's size in pixels for the display scaling now in effect; 0
  // (the start) lets the system choose (LR_DEFAULTSIZE).
  void SetPointerSize(int pixels) { pointerSize_ = pixels; }

  CursorHandle LoadCursorFile(std::string_view bareName) override;
  bool SetSystemArrow(CursorHandle cursor) override;
  void DestroyCursor(CursorHandle cursor) override;
  bool ReloadCursorScheme() override;

 private:
  CursorHandle LoadFromLongPath(const FilePath& path, std::string_view bareName);

  FailureLog& failures_;
  int pointerSize_ = 0;
};

}  // namespace quillomere::tray
