/*
 * Writes and removes the cursor themes on disk. Both directions walk the same band table and build
 * folder names with MoonThemeName, so removal finds exactly the names that writing makes. Writing
 * a theme goes from its folder to index.theme, then the arrow links, and last an optional link in
 * the data folder.
 */
#include "linux/theme/moon_themes.h"

#include <fstream>
#include <system_error>

#include "cursor/phase_cursor.h"
#include "cursor/xcursor_name.h"
#include "linux/x11/arrow_names.h"

namespace quillomere::linux_shell {

namespace fs = std::filesystem;

namespace {

// Every file the band table names, the default arrow among them.
template <typename Visit>
void ForEachCursorFile(Visit visit) {
  visit(kDefaultCursorFile);
  for (const CursorBand& band : kCursorBands) {
    visit(band.waxing);
    // A band that uses one picture for both directions is visited once, not twice.
    if (band.waning != band.waxing) visit(band.waning);
  }
}

// Replaces `link` by a symbolic link to `target`, whatever was there.
bool Relink(const fs::path& target, const fs::path& link, std::error_code& error) {
  // A missing link is no error to remove. If something stays in the way, such as a folder with
  // files in it, create_symlink fails on the taken name and its error replaces this one.
  fs::remove(link, error);
  fs::create_symlink(target, link, error);
  return !error;
}

std::string IndexTheme(std::string_view name, const std::string& baseTheme) {
  std::string text = "[Icon Theme]\nName=" + std::string(name) +
                     "\nComment=The Moon of now as the arrow, made by Quillomere; every other pointer is " +
                     baseTheme + "'s\n";
  // Without a base theme the Inherits line is left out rather than written empty.
  if (!baseTheme.empty()) text += "Inherits=" + baseTheme + "\n";
  return text;
}

}  // namespace

std::string MoonThemeName(std::string_view cursorFile) {
  return std::string(kMoonThemePrefix) + std::string(XcursorName(cursorFile));
}

// substr stops at the end of a shorter name, so "quill" simply compares unequal.
bool IsMoonTheme(std::string_view theme) { return theme.substr(0, kMoonThemePrefix.size()) == kMoonThemePrefix; }

fs::path UserIconFolder(const char* home) {
  // A relative HOME is refused like a missing one, since the folder would then depend on the
  // working directory.
  if (home == nullptr || *home != '/') return {};
  return fs::path(home) / ".icons";
}

std::string WriteMoonThemes(const fs::path& iconFolder, const fs::path& cursorFolder, const std::string& baseTheme,
                            const fs::path& dataIconFolder) {
  std::string failure;
  ForEachCursorFile([&](std::string_view file) {
    // The walk cannot be broken off, so after the first failure the remaining visits return at
    // once. Themes written before it stay, and the first message is the one returned.
    if (!failure.empty()) return;
    const std::string name = MoonThemeName(file);
    const fs::path theme = iconFolder / name;
    std::error_code error;
    fs::create_directories(theme / "cursors", error);
    if (error) {
      failure = "cannot make " + (theme / "cursors").string() + ": " + error.message();
      return;
    }
    // Written beside and moved in place: a loader never reads half a file.
    const fs::path index = theme / "index.theme";
    const fs::path fresh = theme / "index.theme.new";
    {
      std::ofstream out(fresh, std::ios::trunc);
      out << IndexTheme(name, baseTheme);
      // A file that could not be opened is caught here as well, because its stream has been in a
      // failed state since then. The block closes the file before the rename.
      if (!out.flush()) failure = "cannot write " + fresh.string();
    }
    if (failure.empty()) fs::rename(fresh, index, error);
    if (failure.empty() && error) failure = "cannot write " + index.string() + ": " + error.message();
    const fs::path picture = cursorFolder / std::string(XcursorName(file));
    for (const char* arrow : kArrowNames) {
      if (failure.empty() && !Relink(picture, theme / "cursors" / arrow, error)) {
        failure = "cannot link " + (theme / "cursors" / arrow).string() + ": " + error.message();
      }
    }
    // If both folders are the same, the theme is already in place. Errors here go to their own
    // variable and never reach failure.
    if (failure.empty() && !dataIconFolder.empty() && dataIconFolder != iconFolder) {
      // Welcome where newer loaders look; not needed where they do not.
      std::error_code ignored;
      fs::create_directories(dataIconFolder, ignored);
      if (!ignored) Relink(theme, dataIconFolder / name, ignored);
    }
  });
  return failure;
}

void RemoveMoonThemes(const fs::path& iconFolder, const fs::path& dataIconFolder) {
  ForEachCursorFile([&](std::string_view file) {
    const std::string name = MoonThemeName(file);
    std::error_code error;
    // An empty folder must be skipped: "" / name is a relative path and would delete from the
    // working directory.
    if (!iconFolder.empty()) fs::remove_all(iconFolder / name, error);
    // Only our own link, never a folder of the same name that is not one.
    if (!dataIconFolder.empty() && fs::is_symlink(dataIconFolder / name, error)) fs::remove(dataIconFolder / name, error);
  });
}

}  // namespace quillomere::linux_shell
