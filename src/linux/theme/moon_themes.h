#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// The family of small cursor themes the theme mode switches between, one per
// picture: quillomere-moon1 ... quillomere-moon20 and quillomere-default.
// Toolkits and compositors cache a theme by its name, so a new name makes
// every one of them load the new picture, and no file is rewritten while a
// program has it open.
//
// Each theme is a real folder in $XDG_DATA_HOME/icons (where Flatpak shows
// its programs the user's themes) holding its own copy of the picture under
// the arrow names, so that a removed or moved install leaves themes that
// still draw; it inherits the user's theme for every other shape. ~/.icons
// gets a link to each, for loaders that search only there. The index.theme
// of each carries a mark only the program writes: a folder or file without
// it is the user's, and is never written, followed or removed.

namespace quillomere::linux_shell {

inline constexpr std::string_view kMoonThemePrefix = "quillomere-";

// "moon18.cur" -> "quillomere-moon18".
std::string MoonThemeName(std::string_view cursorFile);

// Whether a theme name is one of the family: never restored, never a base.
bool IsMoonTheme(std::string_view theme);

// Every name of the family.
std::vector<std::string> MoonThemeNames();

// ~/.icons, which libXcursor 1.2.1 searches (with /usr/share/icons and
// /usr/share/pixmaps, not ~/.local/share/icons). Empty without HOME.
std::filesystem::path UserIconFolder(const char* home);

// $XDG_DATA_HOME/icons, or ~/.local/share/icons. Empty without either.
std::filesystem::path DataIconFolder(const char* dataHome, const char* home);

// One shape of the user's theme: its name and the file that draws it.
struct ThemeShape {
  std::string name;
  std::filesystem::path file;
  bool operator==(const ThemeShape& other) const { return name == other.name && file == other.file; }
};

// Where cursor themes are looked for, first first: $XCURSOR_PATH when set,
// otherwise the data folders (the user's, then $XDG_DATA_DIRS) with ~/.icons
// and /usr/share/pixmaps, as the loaders search.
std::vector<std::filesystem::path> CursorThemeSearchPath(const char* xcursorPath, const char* dataHome,
                                                         const char* dataDirs, const char* home);

// Every shape `theme` draws, following its Inherits= chain (the first theme
// that has a name wins, as in the loaders), except the arrow names, which
// are the Moon's. GTK 4.8 looks only in a theme's own cursors/ folder and
// never follows Inherits=, so each Moon theme carries these as links. The
// program's own themes are never followed.
std::vector<ThemeShape> ShapesOfTheme(const std::string& theme, const std::vector<std::filesystem::path>& searchPath);

struct MoonThemesWritten {
  std::string failure;                // nothing could be written, for one line on stderr
  std::vector<std::string> skipped;   // names where something of the user's stands
  std::string linksFailure;           // the themes stand, but loaders that look only in the
                                      // second folder will not find them
};

// Writes (or brings up to date) every theme of the family in
// dataIconFolder, inheriting `baseTheme`, with the pictures copied from
// cursorFolder, a link for each of `shapes`, and a link to each theme in
// iconFolder. A name where something
// without the program's mark stands is skipped and said in `skipped`; the
// caller never switches to it.
MoonThemesWritten WriteMoonThemes(const std::filesystem::path& dataIconFolder, const std::filesystem::path& iconFolder,
                                  const std::filesystem::path& cursorFolder, const std::string& baseTheme,
                                  const std::vector<ThemeShape>& shapes = {});

// Removes the family: only folders with the program's mark and links to
// them (and what earlier versions wrote, recognised by its exact shape).
// Returns one line for each name it left alone.
std::vector<std::string> RemoveMoonThemes(const std::filesystem::path& dataIconFolder,
                                          const std::filesystem::path& iconFolder);

}  // namespace quillomere::linux_shell
