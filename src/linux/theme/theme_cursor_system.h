#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "cursor/cursor_system.h"
#include "linux/theme/theme_backend.h"
#include "session/failure_log.h"

// The CursorSystem seam as the desktop's cursor theme: a phase cursor is
// "switch the desktop's theme to quillomere-moonN", the restore is "put the
// user's own theme back". The session drives it with the same rules as the
// X11 pointer.
//
// Nothing of the user's is lost: the user's theme name is kept in a file
// (SavedThemePath) from before the first change until it is back, so that a
// guard after a kill -9, or a start after both died, can put it back; a theme
// the user picks while the program runs becomes the base the Moon inherits
// and the one restored.

namespace quillomere::linux_shell {

// $XDG_STATE_HOME/quillomere/cursor-theme, or ~/.local/state/...; empty when
// neither variable is usable.
std::filesystem::path SavedThemePath(const char* stateHome, const char* home);

// The saved user's theme ("" when none), and whether a start must put it back
// because the desktop still shows one of ours.
std::string ReadSavedTheme(const std::filesystem::path& file);

// Puts the saved theme back where the desktop still shows one of the Moon's,
// and forgets it: after a crash of both the program and its guard (at start),
// and in the guard after a crash of the program. True when one was put back.
bool RestoreSavedTheme(ThemeBackend& backend, const std::filesystem::path& file, FailureLog& failures);

class ThemeCursorSystem final : public CursorSystem {
 public:
  // `iconFolder` receives the family (~/.icons), `cursorFolder` holds the
  // program's Xcursor files; `dataIconFolder` ($XDG_DATA_HOME/icons) gets
  // links; `savedTheme` is SavedThemePath.
  ThemeCursorSystem(ThemeBackend& backend, std::filesystem::path iconFolder, std::filesystem::path cursorFolder,
                    std::filesystem::path dataIconFolder, std::filesystem::path savedTheme, FailureLog& failures);

  CursorHandle LoadCursorFile(std::string_view bareName) override;
  bool SetSystemArrow(CursorHandle cursor) override;
  void DestroyCursor(CursorHandle) override {}
  bool ReloadCursorScheme() override;

  // The desktop's settings changed: when the user picked a theme of their own
  // over the Moon, it becomes the base, and the caller puts the Moon back
  // over it (a reinstall). False when nothing of that kind happened.
  bool TakeUserPick() { return FollowUserTheme() && changed_; }

  const std::string& userTheme() const { return base_; }

 private:
  // Takes the theme the desktop shows now as the user's, unless it is ours.
  bool FollowUserTheme();

  ThemeBackend& backend_;
  std::filesystem::path iconFolder_;
  std::filesystem::path cursorFolder_;
  std::filesystem::path dataIconFolder_;
  std::filesystem::path savedTheme_;
  FailureLog& failures_;
  std::string base_;         // the user's theme, restored at the end
  int size_ = 0;             // the user's size, kept
  std::string loaded_;       // the theme a handle stands for
  bool themesWritten_ = false;
  bool changed_ = false;     // the desktop shows one of ours
};

}  // namespace quillomere::linux_shell
