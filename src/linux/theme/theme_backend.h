#pragma once

#include <systemd/sd-bus.h>

#include <memory>
#include <string>

// How a desktop is told its cursor theme, each through its own interface.
// The compositor and the toolkits follow that setting live, which is the one
// way a program may change everybody's pointer on Wayland.

namespace quillomere::linux_shell {

enum class ThemeBackendKind { kNone, kGSettingsGnome, kGSettingsCinnamon, kGSettingsMate, kPlasma, kSway, kHyprland, kXfconf };

// What the environment says about the desktop, read by the caller.
struct DesktopEnvironment {
  const char* currentDesktop = nullptr;     // XDG_CURRENT_DESKTOP, "GNOME", "KDE", "ubuntu:GNOME", ...
  const char* swaySocket = nullptr;         // SWAYSOCK
  const char* hyprlandSignature = nullptr;  // HYPRLAND_INSTANCE_SIGNATURE
};

// The desktop's own interface: sway's and Hyprland's IPC where they run,
// Plasma's and XFCE's settings on their desktops, else GSettings, whose
// GNOME key Budgie, Pantheon and Unity follow too; Cinnamon and MATE have
// keys of their own. kNone only when nothing names a desktop and no
// GSettings schema is there (the caller checks schemas: `hasGnomeSchema`).
ThemeBackendKind ChooseThemeBackend(const DesktopEnvironment& environment, bool hasGnomeSchema);

const char* ThemeBackendName(ThemeBackendKind kind);

class ThemeBackend {
 public:
  virtual ~ThemeBackend() = default;

  // The desktop's cursor theme now, and its size in pixels (0: not said);
  // an empty theme when the desktop cannot tell.
  virtual std::string CurrentTheme() = 0;
  virtual int CurrentSize() = 0;

  // Makes `theme` the desktop's cursor theme at `size` (0: keep the size).
  // False, with why in `why`, when the desktop refuses or is not there.
  virtual bool SetTheme(const std::string& theme, int size, std::string& why) = 0;
};

// The backend of that kind, or null with why in `why` when it cannot work
// here (no schema, no settings daemon, no socket). `bus` is the session bus,
// for the backends that speak D-Bus; may be null.
std::unique_ptr<ThemeBackend> MakeThemeBackend(ThemeBackendKind kind, sd_bus* bus, std::string& why);

}  // namespace quillomere::linux_shell
