#include "linux/theme/theme_mode.h"

#include <gio/gio.h>

#include <time.h>

#include <cstdlib>
#include <iostream>

#include "linux/dbus/bus_name.h"
#include "linux/dbus/sd_bus_handles.h"
#include "linux/desktop/session_kind.h"
#include "linux/theme/theme_backends.h"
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
  environment.x11WithoutSettingsDaemon =
      !IsWaylandSession(std::getenv("WAYLAND_DISPLAY"), std::getenv("XDG_SESSION_TYPE")) &&
      X11WithoutSettingsDaemon();
  return ChooseThemeBackend(environment, HasGnomeSchema());
}

fs::path DataIconFolderHere() { return DataIconFolder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME")); }

void WriteLine(std::string_view line) { std::cerr << "quillomere: " << line << '\n'; }

// Whether a copy runs in this session: it owns the program's bus name. A
// copy that has just ended may still hold it for a moment; the guard asks
// right after, so the name is given a second to go.
bool CopyRunsInSession(sd_bus* bus) {
  if (bus == nullptr) return false;
  for (int tries = 0; tries < 20; ++tries) {
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    const int r = sd_bus_call_method(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                     "NameHasOwner", &error, &reply, "s", kBusName);
    int owned = 0;
    if (r >= 0) sd_bus_message_read(reply, "b", &owned);
    sd_bus_message_unref(reply);
    sd_bus_error_free(&error);
    if (r < 0 || !owned) return false;
    const timespec pause{0, 50 * 1000 * 1000};
    nanosleep(&pause, nullptr);
  }
  return true;
}

UniqueBus OpenUserBus() {
  sd_bus* raw = nullptr;
  UniqueBus bus(sd_bus_open_user(&raw) >= 0 ? raw : nullptr);
  if (bus) sd_bus_set_method_call_timeout(bus.get(), static_cast<std::uint64_t>(kDesktopTimeoutMs) * 1000U);
  return bus;
}

}  // namespace

SavedTheme SavedThemeFor(ThemeBackendKind kind) {
  return SavedTheme(SavedThemePath(std::getenv("XDG_STATE_HOME"), std::getenv("HOME")), ThemeBackendId(kind));
}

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
  ThemeFolders folders{DataIconFolderHere(), UserIconFolder(std::getenv("HOME")), cursorFolder,
                       CursorThemeSearchPath(std::getenv("XCURSOR_PATH"), std::getenv("XDG_DATA_HOME"),
                                             std::getenv("XDG_DATA_DIRS"), std::getenv("HOME"))};
  mode.cursors = std::make_unique<ThemeCursorSystem>(*mode.backend, std::move(folders), SavedThemeFor(mode.kind),
                                                     failures);
  if (!mode.cursors->Begin(why)) return std::nullopt;
  return mode;
}

int RestoreSavedThemeNow() {
  FailureLog failures(WriteLine);
  const SavedTheme saved = SavedThemeFor(KindHere());
  // Without a usable record (none, empty) the desktop may still name one of
  // ours: its own default then comes back, so the backend is asked anyway.
  const bool recorded = saved.Load().found != SavedTheme::Found::kNone;
  const UniqueBus bus = OpenUserBus();
  if (CopyRunsInSession(bus.get())) {
    WriteLine("a copy runs in this session and puts the cursor theme back when it ends (quillomere --quit)");
    return 1;
  }
  std::string why;
  const std::unique_ptr<ThemeBackend> backend = MakeThemeBackend(KindHere(), bus.get(), why);
  if (!backend) {
    // Nothing saved and no desktop setting here: nothing to say either.
    if (recorded) failures.Report("cannot reach the desktop's cursor setting: " + why);
    return recorded ? 1 : 0;
  }
  return PutBackSavedTheme(*backend, saved, failures) == PutBackResult::kFailed ? 1 : 0;
}

int RemoveThemes() {
  FailureLog failures(WriteLine);
  const UniqueBus bus = OpenUserBus();
  if (CopyRunsInSession(bus.get())) {
    WriteLine("a copy runs in this session and shows the Moon's themes; end it first (quillomere --quit)");
    return 1;
  }
  // The setting first: a desktop must never be left naming a theme that is gone.
  std::string why;
  if (const std::unique_ptr<ThemeBackend> backend = MakeThemeBackend(KindHere(), bus.get(), why)) {
    if (PutBackSavedTheme(*backend, SavedThemeFor(KindHere()), failures) == PutBackResult::kFailed) {
      WriteLine("the Moon's cursor themes stay while the desktop names one of them");
      return 1;
    }
  }
  int status = 0;
  for (const std::string& line : RemoveMoonThemes(DataIconFolderHere(), UserIconFolder(std::getenv("HOME")))) {
    WriteLine(line);
    status = 1;
  }
  return status;
}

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
  // The theme first: the arrows put back after it are taken from the theme
  // then in force, not from what a settings daemon still publishes.
  second_.ReloadCursorScheme();
  if (between_) between_();
  return first_.ReloadCursorScheme();
}

}  // namespace quillomere::linux_shell
