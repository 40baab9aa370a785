#pragma once

#include <systemd/sd-bus.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "cursor/cursor_system.h"
#include "linux/theme/theme_backend.h"
#include "linux/theme/theme_cursor_system.h"
#include "session/failure_log.h"

// When the theme mode is used and how it is set up: on by default on a
// Wayland session where a backend is found (the only way to show the Moon
// there), off on X11 unless asked for with --theme, off everywhere with
// --no-theme.

namespace quillomere::linux_shell {

enum class ThemeRequest { kDefault, kOn, kOff };

// Whether the theme mode is wanted, before a backend is looked for.
bool WantsThemeMode(ThemeRequest request, bool wayland);

struct ThemeMode {
  ThemeBackendKind kind = ThemeBackendKind::kNone;
  std::unique_ptr<ThemeBackend> backend;
  std::unique_ptr<ThemeCursorSystem> cursors;
};

// The saved record's keeper for this desktop's backend.
SavedTheme SavedThemeFor(ThemeBackendKind kind);

// The backend for this desktop, from the environment; empty (with why) when
// none can work here.
std::optional<ThemeMode> StartThemeMode(const std::filesystem::path& cursorFolder, sd_bus* bus,
                                        FailureLog& failures, std::string& why);

// --restore-theme: the user's saved setting back where the desktop still
// shows the Moon's, for the guard (which runs it as a process of its own,
// since GIO must not be used in a child forked from a process with threads)
// and for a user. A copy that runs in this session keeps its own record and
// puts it back itself: it is left to do so. Returns the exit status: 1 when
// the setting could not be put back (the record stays).
int RestoreSavedThemeNow();

// --remove-themes: the user's setting back first, then the Moon's themes
// removed; where the desktop still names one of them, none is removed.
// Returns the exit status.
int RemoveThemes();

// Both ways at once (X11 with --theme): each cursor goes to the first, then
// by name to the second. The way back is the other way round: the second
// (the desktop's setting) first, then `between` (which tells the first what
// the second put back), then the first.
class BothCursorSystems final : public CursorSystem {
 public:
  BothCursorSystems(CursorSystem& first, CursorSystem& second, std::function<void()> between = nullptr)
      : first_(first), second_(second), between_(std::move(between)) {}
  CursorHandle LoadCursorFile(std::string_view bareName) override;
  bool SetSystemArrow(CursorHandle cursor) override;
  void DestroyCursor(CursorHandle cursor) override { first_.DestroyCursor(cursor); }
  bool ReloadCursorScheme() override;

 private:
  CursorSystem& first_;
  CursorSystem& second_;
  std::function<void()> between_;
  std::string name_;  // of the file last loaded
};

}  // namespace quillomere::linux_shell
