#pragma once

// The Linux shell, the counterpart of the Windows program's Form1: the
// pointer on X11, the tray icon and its menu on D-Bus, one loop for both.

#include "linux/theme/theme_mode.h"

namespace quillomere::linux_shell {

// Runs until 終了, SIGTERM, SIGINT, SIGHUP or the loss of the display.
// Returns the process's exit status.
int RunShell(ThemeRequest themeRequest);

}  // namespace quillomere::linux_shell
