/*
 * Decides whether the desktop's theme is used for the cursor, sets that up from the environment,
 * and restores the user's theme after a crash. StartThemeMode chooses a backend kind, makes the
 * backend and builds a ThemeCursorSystem on it. RestoreThemeAfterCrash makes the same choice with
 * a bus connection of its own, and finds the saved name because both take its path from
 * SavedThemeHere. BothCursorSystems drives two cursor systems through one interface.
 */
#include "linux/theme/theme_mode.h"

#include <gio/gio.h>

#include <cstdlib>
#include <iostream>

#include "linux/dbus/sd_bus_handles.h"
#include "linux/theme/moon_themes.h"

namespace quillomere::linux_shell {

namespace fs = std::filesystem;

namespace {

// Looks the schema up instead of opening settings on it, because g_settings_new ends the program
// when a schema is not installed. The source is borrowed; the schema is a reference to release.
bool HasGnomeSchema() {
  GSettingsSchemaSource* source = g_settings_schema_source_get_default();
  GSettingsSchema* schema =
      source != nullptr ? g_settings_schema_source_lookup(source, "org.gnome.desktop.interface", TRUE) : nullptr;
  if (schema == nullptr) return false;
  g_settings_schema_unref(schema);
  return true;
}

ThemeBackendKind KindHere() {
  DesktopEnvironment environment;
  environment.currentDesktop = std::getenv("XDG_CURRENT_DESKTOP");
  environment.swaySocket = std::getenv("SWAYSOCK");
  environment.hyprlandSignature = std::getenv("HYPRLAND_INSTANCE_SIGNATURE");
  return ChooseThemeBackend(environment, HasGnomeSchema());
}

fs::path DataIconFolder() {
  const char* dataHome = std::getenv("XDG_DATA_HOME");
  // A relative value is passed over: XDG_DATA_HOME=share with HOME=/home/u gives
  // /home/u/.local/share/icons.
  if (dataHome != nullptr && *dataHome == '/') return fs::path(dataHome) / "icons";
  const char* home = std::getenv("HOME");
  return home != nullptr && *home == '/' ? fs::path(home) / ".local" / "share" / "icons" : fs::path();
}

fs::path SavedThemeHere() { return SavedThemePath(std::getenv("XDG_STATE_HOME"), std::getenv("HOME")); }

}  // namespace

bool WantsThemeMode(ThemeRequest request, bool wayland) {
  if (request == ThemeRequest::kOff) return false;
  return request == ThemeRequest::kOn || wayland;
}

std::optional<ThemeMode> StartThemeMode(const fs::path& cursorFolder, sd_bus* bus, FailureLog& failures,
                                        std::string& why) {
  ThemeMode mode;
  mode.kind = KindHere();
  mode.backend = MakeThemeBackend(mode.kind, bus, why);
  if (!mode.backend) return std::nullopt;
  // ThemeCursorSystem keeps a reference to the backend. The backend is on the heap, so moving
  // `mode` to the caller leaves that reference valid.
  mode.cursors = std::make_unique<ThemeCursorSystem>(*mode.backend, UserIconFolder(std::getenv("HOME")),
                                                     cursorFolder, DataIconFolder(), SavedThemeHere(), failures);
  return mode;
}

void RestoreThemeAfterCrash(FailureLog& failures) {
  const fs::path saved = SavedThemeHere();
  std::error_code error;
  // Without a saved file there is nothing to restore, so no bus is opened.
  if (saved.empty() || !fs::exists(saved, error)) return;
  sd_bus* raw = nullptr;
  // A failed open passes null on, and MakeThemeBackend decides whether that will do. Declared
  // before the backend, the connection outlives it.
  UniqueBus bus(sd_bus_open_user(&raw) >= 0 ? raw : nullptr);
  std::string why;
  const std::unique_ptr<ThemeBackend> backend = MakeThemeBackend(KindHere(), bus.get(), why);
  if (!backend) {
    failures.Report("cannot put the user's cursor theme back: " + why);
    return;
  }
  RestoreSavedTheme(*backend, saved, failures);
}

int RestoreSavedThemeNow() {
  FailureLog failures([](std::string_view line) { std::cerr << "quillomere: " << line << '\n'; });
  RestoreThemeAfterCrash(failures);
  return 0;
}

void RemoveThemes() { RemoveMoonThemes(UserIconFolder(std::getenv("HOME")), DataIconFolder()); }

CursorHandle BothCursorSystems::LoadCursorFile(std::string_view bareName) {
  // SetSystemArrow receives a handle without a name, so the name is kept for the second system. A
  // set must follow the load of the same file, or the two would show different cursors.
  name_ = std::string(bareName);
  return first_.LoadCursorFile(bareName);
}

bool BothCursorSystems::SetSystemArrow(CursorHandle cursor) {
  const bool first = first_.SetSystemArrow(cursor);
  // Refused handles stay the caller's; but a true below tells it the system
  // took this one, so it is freed here.
  if (!first) first_.DestroyCursor(cursor);
  // The theme is the second way, not a condition of the first.
  const CursorHandle themed = second_.LoadCursorFile(name_);
  const bool second = themed != nullptr && second_.SetSystemArrow(themed);
  return first || second;
}

bool BothCursorSystems::ReloadCursorScheme() {
  const bool first = first_.ReloadCursorScheme();
  second_.ReloadCursorScheme();
  return first;
}

}  // namespace quillomere::linux_shell
