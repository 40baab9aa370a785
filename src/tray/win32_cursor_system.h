#pragma once

#include <string_view>

#include "cursor/cursor_system.h"

// The cursor calls over user32. Cursor files are read from the executable's
// own folder with the wide-character API, at the size the system uses for
// its pointer; the current directory is never searched.

namespace quillomere::tray {

class Win32CursorSystem final : public CursorSystem {
 public:
  CursorHandle LoadCursorFile(std::string_view bareName) override;
  bool SetSystemArrow(CursorHandle cursor) override;
  void DestroyCursor(CursorHandle cursor) override;
  bool ReloadCursorScheme() override;
};

}  // namespace quillomere::tray
