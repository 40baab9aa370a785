#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// The family of small cursor themes the theme mode switches between, one per
// picture: quillomere-moon1 ... quillomere-moon20 and quillomere-default.
// Toolkits and compositors cache a theme by its name, so a new name makes
// every one of them load the new picture, and no file is rewritten while a
// program has it open. Each theme holds only the arrow names, as links to
// the program's own Xcursor files, and inherits the user's theme for every
// other shape (text, hand, resize, wait).

namespace quillomere::linux_shell {

inline constexpr std::string_view kMoonThemePrefix = "quillomere-";

// "moon18.cur" -> "quillomere-moon18".
std::string MoonThemeName(std::string_view cursorFile);

// Whether a theme name is one of the family: never restored, never a base.
bool IsMoonTheme(std::string_view theme);

// The folder every Xcursor loader searches: ~/.icons (libXcursor 1.2.1
// searches ~/.icons, /usr/share/icons and /usr/share/pixmaps, not
// ~/.local/share/icons). Empty without HOME.
std::filesystem::path UserIconFolder(const char* home);

// Writes (or brings up to date) every theme of the family in iconFolder,
// inheriting `baseTheme`, with links into cursorFolder; where newer loaders
// look ($XDG_DATA_HOME/icons, dataIconFolder) each gets a link too. Returns
// an empty string on success, else what failed, for one line on stderr.
std::string WriteMoonThemes(const std::filesystem::path& iconFolder, const std::filesystem::path& cursorFolder,
                            const std::string& baseTheme, const std::filesystem::path& dataIconFolder);

// Removes the family from iconFolder and its links from dataIconFolder; the
// user's own themes are never touched.
void RemoveMoonThemes(const std::filesystem::path& iconFolder, const std::filesystem::path& dataIconFolder);

}  // namespace quillomere::linux_shell
