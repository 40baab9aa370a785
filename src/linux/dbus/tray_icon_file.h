#pragma once

#include <filesystem>
#include <vector>

#include "linux/dbus/status_notifier_item.h"

// The tray icon's pictures, drawn by the generator into an Xcursor container
// (quillomere-tray.xcur) so that libXcursor reads them as it reads the cursors.

namespace quillomere::linux_shell {

// Every image in the file, for IconPixmap; empty (logged) when the file
// cannot be read: the host then shows its own placeholder.
std::vector<IconPixmap> LoadTrayIcon(const std::filesystem::path& file);

}  // namespace quillomere::linux_shell
