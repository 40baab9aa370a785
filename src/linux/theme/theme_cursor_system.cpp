/*
 * Switches the desktop to a Moon cursor theme and later puts the user's own back. LoadCursorFile
 * records which theme is meant, SetSystemArrow writes the theme files when needed and switches to
 * it, and ReloadCursorScheme switches back to base_. Both switches call FollowUserTheme first, so
 * a theme picked in between becomes base_. The saved file is written when base_ changes and
 * removed once the user's theme is back; until then it lets another process or a later start do
 * the restore.
 */
#include "linux/theme/theme_cursor_system.h"

#include <fstream>
#include <system_error>

#include "linux/theme/moon_themes.h"

namespace quillomere::linux_shell {

namespace fs = std::filesystem;

namespace {

// The one handle: LoadCursorFile hands out the theme it stands for, and the
// session never holds two at once.
CursorHandle const kThemeHandle = reinterpret_cast<CursorHandle>(1);

// Writes a sibling `.new` file and renames it over the target, so a reader finds the old name or
// the complete new one, not a partial line.
bool SaveTheme(const fs::path& file, const std::string& theme) {
  std::error_code error;
  // An error here is not looked at: without the folder the stream cannot open, and flush() below
  // fails.
  fs::create_directories(file.parent_path(), error);
  {
    std::ofstream out(file.string() + ".new", std::ios::trunc);
    out << theme << '\n';
    if (!out.flush()) return false;
  }
  fs::rename(file.string() + ".new", file, error);
  return !error;
}

}  // namespace

fs::path SavedThemePath(const char* stateHome, const char* home) {
  if (stateHome != nullptr && *stateHome == '/') return fs::path(stateHome) / "quillomere" / "cursor-theme";
  if (home != nullptr && *home == '/') return fs::path(home) / ".local" / "state" / "quillomere" / "cursor-theme";
  return {};
}

std::string ReadSavedTheme(const fs::path& file) {
  std::ifstream in(file);
  std::string theme;
  std::getline(in, theme);
  // A Moon theme's name counts as nothing saved, since putting it back would not restore the
  // user's theme. A missing file gives "" as well.
  return IsMoonTheme(theme) ? std::string() : theme;
}

bool RestoreSavedTheme(ThemeBackend& backend, const fs::path& file, FailureLog& failures) {
  if (file.empty()) return false;
  const std::string saved = ReadSavedTheme(file);
  bool restored = false;
  if (!saved.empty() && IsMoonTheme(backend.CurrentTheme())) {
    std::string why;
    restored = backend.SetTheme(saved, 0, why);
    if (!restored) failures.Report("cannot put the cursor theme " + saved + " back: " + why);
  }
  std::error_code error;
  // If SetTheme failed and a Moon theme is still shown, the file stays for another try.
  if (restored || !IsMoonTheme(backend.CurrentTheme())) fs::remove(file, error);
  return restored;
}

ThemeCursorSystem::ThemeCursorSystem(ThemeBackend& backend, fs::path iconFolder, fs::path cursorFolder,
                                     fs::path dataIconFolder, fs::path savedTheme, FailureLog& failures)
    : backend_(backend),
      iconFolder_(std::move(iconFolder)),
      cursorFolder_(std::move(cursorFolder)),
      dataIconFolder_(std::move(dataIconFolder)),
      savedTheme_(std::move(savedTheme)),
      failures_(failures) {
  // A start after a crash of both: the user's theme first, then it is the base.
  RestoreSavedTheme(backend_, savedTheme_, failures_);
  FollowUserTheme();
  size_ = backend_.CurrentSize();
}

bool ThemeCursorSystem::FollowUserTheme() {
  const std::string now = backend_.CurrentTheme();
  // With Moon themes refused here, base_ can be empty but never one of ours.
  if (now.empty() || IsMoonTheme(now) || now == base_) return false;
  base_ = now;
  // The files on disk inherit from the old base, so the next SetSystemArrow must write them again.
  themesWritten_ = false;
  // Saved before any change: the guard and the next start find it there.
  if (!savedTheme_.empty() && !SaveTheme(savedTheme_, base_)) {
    failures_.Report("cannot keep the user's cursor theme in " + savedTheme_.string());
  }
  return true;
}

CursorHandle ThemeCursorSystem::LoadCursorFile(std::string_view bareName) {
  if (iconFolder_.empty()) {
    failures_.Report("no folder for the Moon's cursor themes (HOME is not set)");
    return nullptr;
  }
  // The handle is the same for each name, so SetSystemArrow shows the theme loaded last.
  loaded_ = MoonThemeName(bareName);
  return kThemeHandle;
}

bool ThemeCursorSystem::SetSystemArrow(CursorHandle cursor) {
  if (cursor != kThemeHandle || loaded_.empty()) return false;
  // A theme the user picked meanwhile becomes the new base.
  FollowUserTheme();
  if (!themesWritten_) {
    const std::string failure = WriteMoonThemes(iconFolder_, cursorFolder_, base_, dataIconFolder_);
    if (!failure.empty()) {
      failures_.Report("the Moon's cursor themes cannot be written: " + failure + "; the pointer stays as it is");
      return false;
    }
    themesWritten_ = true;
  }
  std::string why;
  if (!backend_.SetTheme(loaded_, size_, why)) {
    failures_.Report("the desktop's cursor theme cannot be set: " + why + "; the pointer stays as it is");
    return false;
  }
  changed_ = true;
  return true;
}

bool ThemeCursorSystem::ReloadCursorScheme() {
  if (!changed_) return true;
  FollowUserTheme();
  std::string why;
  // On failure changed_ stays true and the saved file stays in place, so a later call or the next
  // start can try again.
  if (base_.empty() || !backend_.SetTheme(base_, size_, why)) {
    failures_.Report("cannot put the cursor theme " + base_ + " back: " + why);
    return true;  // nothing of ours to install in its place
  }
  changed_ = false;
  std::error_code error;
  if (!savedTheme_.empty()) fs::remove(savedTheme_, error);
  return true;
}

}  // namespace quillomere::linux_shell
