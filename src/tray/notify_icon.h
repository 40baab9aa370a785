#pragma once

#include <windows.h>
#include <shellapi.h>

#include <string_view>

#include "session/failure_log.h"
#include "tray/tray_icon_record.h"
#include "tray/win32_handles.h"

// The notification-area icon: the 89-byte record, the icon image it names,
// and whether the shell has it. Every Shell_NotifyIconA call of the program
// is made here.

namespace quillomere::tray {

class NotifyIcon {
 public:
  explicit NotifyIcon(FailureLog& failures);
  NotifyIcon(const NotifyIcon&) = delete;
  NotifyIcon& operator=(const NotifyIcon&) = delete;

  // The window whose messages the icon sends; before anything else.
  void SetWindow(HWND window);

  // The icon group's image of the size the tray draws at that scaling; the
  // shell is told when it has the icon. False (logged) when it cannot load.
  bool LoadImageForDpi(UINT dpi);

  // The tip into the record, and to the shell when it has the icon.
  void SetTip(std::string_view ansiTip);

  // Adds the icon; an add that fails because the icon is already there (a
  // repeated "TaskbarCreated" under a shell that kept it) counts as added.
  // False (logged once) when the shell is not up yet.
  bool Add();

  // Removes the icon.
  void Delete();

  bool added() const { return added_; }

 private:
  NOTIFYICONDATAA* ShellRecord();

  FailureLog& failures_;
  UniqueIcon image_;
  TrayIconRecord record_;
  bool added_ = false;
};

}  // namespace quillomere::tray
