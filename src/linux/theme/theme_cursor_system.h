#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "cursor/cursor_system.h"
#include "linux/theme/saved_theme.h"
#include "linux/theme/theme_backend.h"
#include "session/failure_log.h"

// The CursorSystem seam as the desktop's cursor theme: a phase cursor is
// "switch the desktop's theme to quillomere-moonN", the restore is "put the
// user's own setting back". The session drives it with the same rules as
// the X11 pointer.
//
// Nothing of the user's is lost: the user's setting is kept by SavedTheme
// from before the first change until the desktop reads it back; a theme the
// user picks while the program runs becomes the base the Moon inherits and
// the one restored; one of the Moon's own is never taken for the user's.

namespace quillomere::linux_shell {

// What became of a saved setting.
enum class PutBackResult {
  kNothingToDo,  // no record, or the desktop shows a theme of the user's
  kPutBack,      // the desktop reads the user's setting again; record forgotten
  kFailed,       // said on stderr; the record stays for the next try
};

// Puts the saved setting back where the desktop still shows one of the
// Moon's themes (or cannot tell), and forgets it once the desktop reads it
// back. Where the desktop shows one of ours and no usable record is there,
// the desktop's own default comes back: never one of ours. Used after a
// crash of both (at start), by the guard (--restore-theme), by
// --remove-themes.
PutBackResult PutBackSavedTheme(ThemeBackend& backend, const SavedTheme& saved, FailureLog& failures);

struct ThemeFolders {
  std::filesystem::path dataIcons;  // $XDG_DATA_HOME/icons: the themes themselves
  std::filesystem::path icons;      // ~/.icons: a link to each
  std::filesystem::path cursors;    // the program's Xcursor files
  std::vector<std::filesystem::path> themeSearch;  // where the user's theme is found
};

class ThemeCursorSystem final : public CursorSystem {
 public:
  ThemeCursorSystem(ThemeBackend& backend, ThemeFolders folders, SavedTheme saved, FailureLog& failures);

  // Mends what a crash of both left, then reads the user's setting. False,
  // with why, when the theme mode cannot be used safely here (the desktop
  // does not answer, still shows one of ours, or holds no theme name).
  bool Begin(std::string& why);

  CursorHandle LoadCursorFile(std::string_view bareName) override;
  bool SetSystemArrow(CursorHandle cursor) override;
  void DestroyCursor(CursorHandle) override {}
  bool ReloadCursorScheme() override;

  // The desktop's settings changed: when the user picked a theme of their own
  // over the Moon, it becomes the base, and the caller puts the Moon back
  // over it (a reinstall). False when nothing of that kind happened.
  bool TakeUserPick() { return FollowUserTheme() && changed_; }

  // The theme the user's setting stands for (for the X11 arrows at the end).
  const std::string& userTheme() const { return base_; }

  // Whether the user's setting is in force again (or was never changed):
  // false after a restore the desktop did not confirm.
  bool restored() const { return !changed_ && !unconfirmed_; }

 private:
  // Takes the setting the desktop has now as the user's, unless it is ours
  // or no theme name; true when it differs from the one before.
  bool FollowUserTheme();
  bool KeepRecord();

  ThemeBackend& backend_;
  bool keptRecord_ = false;  // a record of this run is on disk
  ThemeFolders folders_;
  SavedTheme saved_;
  FailureLog& failures_;
  ThemeSetting user_;        // the user's setting, exactly, put back at the end
  std::string base_;         // the theme it stands for: the Moon's inherit it
  int size_ = 0;             // the user's size, kept
  std::string loaded_;       // the theme a handle stands for
  std::string shown_;        // the theme of ours the desktop was last told
  std::set<std::string> skipped_;  // names taken by something of the user's
  bool themesWritten_ = false;
  bool changed_ = false;     // the desktop shows one of ours
  bool unconfirmed_ = false; // a restore the desktop did not read back
};

}  // namespace quillomere::linux_shell
