#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The cursor settings in an XSETTINGS property (_XSETTINGS_SETTINGS, owned
// by the settings daemon of the desktop). The bytes come from another client,
// so the parser trusts no length in them.

namespace quillomere::linux_shell {

struct CursorSettings {
  std::optional<std::string> theme;  // Gtk/CursorThemeName
  std::optional<int> size;           // Gtk/CursorThemeSize, in pixels
};

// Empty when the bytes are not a well-formed XSETTINGS property. A setting
// of the wrong type, an empty theme name or a size outside 1..512 counts as
// not set.
std::optional<CursorSettings> ParseXSettingsCursor(const std::vector<std::uint8_t>& bytes);

}  // namespace quillomere::linux_shell
