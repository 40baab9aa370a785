#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The cursor settings in an XSETTINGS property (_XSETTINGS_SETTINGS, owned
// by the settings daemon of the desktop): read from another client's, which
// is trusted in no length, and written for the program's own where no
// daemon runs.

namespace quillomere::linux_shell {

struct CursorSettings {
  std::optional<std::string> theme;  // Gtk/CursorThemeName
  std::optional<int> size;           // Gtk/CursorThemeSize, in pixels
  std::uint32_t serial = 0;          // of the property: raised with every change
};

// Empty when the bytes are not a well-formed XSETTINGS property. A setting
// of the wrong type, an empty theme name or a size outside 1..512 counts as
// not set.
std::optional<CursorSettings> ParseXSettingsCursor(const std::vector<std::uint8_t>& bytes);

// The property that publishes the settings given (and nothing else), least
// significant byte first. The caller raises the serial with every change;
// each setting is marked changed at it. What the parser counts as not set (an
// empty theme name, a size outside 1..512) is left out.
std::vector<std::uint8_t> EncodeXSettingsCursor(const CursorSettings& settings);

}  // namespace quillomere::linux_shell
