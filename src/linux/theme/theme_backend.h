#pragma once

#include <systemd/sd-bus.h>

#include <memory>
#include <string>

#include "linux/theme/saved_theme.h"

// How a desktop is told its cursor theme, each through its own interface.
// The compositor and the toolkits follow that setting live, which is the one
// way a program may change everybody's pointer on Wayland.

namespace quillomere::linux_shell {

enum class ThemeBackendKind {
  kNone,
  kGSettingsGnome,
  kGSettingsCinnamon,
  kGSettingsMate,
  kPlasma,
  kSway,
  kHyprland,
  kXfconf,
  kXSettings,
};

// What the environment says about the desktop, read by the caller.
struct DesktopEnvironment {
  const char* currentDesktop = nullptr;     // XDG_CURRENT_DESKTOP, "GNOME", "KDE", "ubuntu:GNOME", ...
  const char* swaySocket = nullptr;         // SWAYSOCK
  const char* hyprlandSignature = nullptr;  // HYPRLAND_INSTANCE_SIGNATURE
  bool x11WithoutSettingsDaemon = false;    // an X11 session where nobody owns XSETTINGS
};

// The desktop's own interface: sway's and Hyprland's IPC where they run;
// on X11 with no settings daemon, XSETTINGS of the program's own, since a
// desktop's setting reaches nobody there; Plasma's and XFCE's settings on
// their desktops, else GSettings, whose GNOME key Budgie, Pantheon and Unity
// follow too; Cinnamon and MATE have keys of their own. kNone only when
// nothing names a desktop and no GSettings schema is there (the caller
// checks schemas: `hasGnomeSchema`).
ThemeBackendKind ChooseThemeBackend(const DesktopEnvironment& environment, bool hasGnomeSchema);

const char* ThemeBackendName(ThemeBackendKind kind);

// One word per backend, for the saved record: a user may run more than one
// desktop, and each one's setting is its own.
const char* ThemeBackendId(ThemeBackendKind kind);

// The desktop's cursor setting as it reads now.
struct ThemeReading {
  ThemeSetting setting;     // exactly what the user's setting holds
  std::string inForce;      // the theme the desktop uses: the value, or its default when unset or empty
  bool shownKnown = true;   // false where the desktop cannot tell what it shows now (sway)
  int size = 0;             // pixels; 0 when not said
};

class ThemeBackend {
 public:
  virtual ~ThemeBackend() = default;

  // The setting now, from the desktop itself. False, with why, when the
  // desktop cannot be asked (gone, not answering in time).
  virtual bool Read(ThemeReading& reading, std::string& why) = 0;

  // Makes one of the Moon's themes the desktop's at `size` (0: keep it).
  virtual bool Show(const std::string& theme, int size, std::string& why) = 0;

  // Puts `setting` back exactly: a value the user had, or no value at all.
  virtual bool PutBack(const ThemeSetting& setting, int size, std::string& why) = 0;

  // Whether Read reflects what Show and PutBack did; where not (sway keeps
  // no query for it), the desktop's own yes to the command is all there is.
  virtual bool ReadsBack() const { return true; }

  // A connection of the backend's own for the loop to watch (-1: none), and
  // what it takes from it when there is something to read: true when the
  // desktop's setting may have changed.
  virtual int WatchedFd() const { return -1; }
  virtual bool TakeEvents() { return false; }
};

// The backend of that kind, or null with why in `why` when it cannot work
// here (no schema, no settings daemon, no socket). `bus` is the session bus,
// for the backends that speak D-Bus; may be null.
std::unique_ptr<ThemeBackend> MakeThemeBackend(ThemeBackendKind kind, sd_bus* bus, std::string& why);

// How long any one question to a desktop may take: a desktop that does not
// answer in time is taken as gone, so that nothing hangs the program.
inline constexpr int kDesktopTimeoutMs = 3000;

}  // namespace quillomere::linux_shell
