#pragma once

#include <systemd/sd-bus.h>

#include <filesystem>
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

// The backend for this desktop, from the environment; empty (with why) when
// none can work here.
std::optional<ThemeMode> StartThemeMode(const std::filesystem::path& cursorFolder, sd_bus* bus,
                                        FailureLog& failures, std::string& why);

// For the guard and a start after a crash: the user's saved theme back where
// the desktop still shows the Moon's. Opens what it needs itself.
void RestoreThemeAfterCrash(FailureLog& failures);

// --restore-theme: the same on its own, for the guard (which runs it as a
// process of its own, since GIO must not be used in a child forked from a
// process with threads) and for a user. Returns the exit status.
int RestoreSavedThemeNow();

// Removes the Moon's themes (--remove-themes); the user's are never touched.
void RemoveThemes();

// Both ways at once (X11 with --theme): each cursor goes to the first, then
// by name to the second.
class BothCursorSystems final : public CursorSystem {
 public:
  BothCursorSystems(CursorSystem& first, CursorSystem& second) : first_(first), second_(second) {}
  CursorHandle LoadCursorFile(std::string_view bareName) override;
  bool SetSystemArrow(CursorHandle cursor) override;
  void DestroyCursor(CursorHandle cursor) override { first_.DestroyCursor(cursor); }
  bool ReloadCursorScheme() override;

 private:
  CursorSystem& first_;
  CursorSystem& second_;
  std::string name_;  // of the file last loaded
};

}  // namespace quillomere::linux_shell
