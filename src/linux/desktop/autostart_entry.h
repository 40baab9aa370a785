#pragma once

#include <filesystem>
#include <string>

// The desktop entries: the menu entry installed with the program, and the
// opt-in autostart entry `quillomere --autostart` writes for the user.

namespace quillomere::linux_shell {

// A desktop entry that starts `executable`. The path is quoted as the
// Desktop Entry rules ask, so spaces and quotes in it survive.
std::string DesktopEntry(const std::filesystem::path& executable, bool autostart);

// $XDG_CONFIG_HOME/autostart/quillomere.desktop, or ~/.config/...; empty
// when neither variable is set.
std::filesystem::path AutostartEntryPath(const char* configHome, const char* home);

// Writes the entry for the running program; 0 on success, 1 (logged) else.
int WriteAutostartEntry();

}  // namespace quillomere::linux_shell
