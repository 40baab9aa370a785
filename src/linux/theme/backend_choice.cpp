/*
 * Chooses which mechanism will change the desktop's cursor theme, and gives each choice a
 * descriptive name and a short id. The choice rests only on the environment values and the schema
 * flag passed in, and the first match wins, so the order of the tests is the priority.
 */
#include <string_view>

#include "linux/theme/theme_backend.h"

namespace quillomere::linux_shell {

namespace {

// XDG_CURRENT_DESKTOP is a colon-separated list ("ubuntu:GNOME").
bool NamesDesktop(const char* list, std::string_view desktop) {
  // Entries are compared whole and in exact case. With "ubuntu:GNOME" the colon is at 6: "ubuntu"
  // is compared first, 7 characters are dropped, and "GNOME" is compared as the last entry.
  if (list == nullptr) return false;
  std::string_view rest = list;
  while (!rest.empty()) {
    const std::size_t colon = rest.find(':');
    if (rest.substr(0, colon) == desktop) return true;
    // Has to come before remove_prefix: npos + 1 wraps to 0, nothing would be removed and the loop
    // would never end.
    if (colon == std::string_view::npos) break;
    rest.remove_prefix(colon + 1);
  }
  return false;
}

// A variable that is exported but empty counts as not set.
bool Set(const char* value) { return value != nullptr && *value != '\0'; }

}  // namespace

ThemeBackendKind ChooseThemeBackend(const DesktopEnvironment& environment, bool hasGnomeSchema) {
  // The compositors' own sockets first: they are what draws the pointer.
  if (Set(environment.swaySocket)) return ThemeBackendKind::kSway;
  if (Set(environment.hyprlandSignature)) return ThemeBackendKind::kHyprland;
  // Stands before the desktop names, so it wins even where the list says KDE or XFCE.
  if (environment.x11WithoutSettingsDaemon) return ThemeBackendKind::kXSettings;
  const char* desktops = environment.currentDesktop;
  if (NamesDesktop(desktops, "KDE")) return ThemeBackendKind::kPlasma;
  if (NamesDesktop(desktops, "XFCE")) return ThemeBackendKind::kXfconf;
  // Both spellings are needed, since NamesDesktop does not match part of an entry.
  if (NamesDesktop(desktops, "X-Cinnamon") || NamesDesktop(desktops, "Cinnamon")) {
    return ThemeBackendKind::kGSettingsCinnamon;
  }
  if (NamesDesktop(desktops, "MATE")) return ThemeBackendKind::kGSettingsMate;
  // The schema flag counts only here, for a desktop none of the tests above recognised.
  return hasGnomeSchema ? ThemeBackendKind::kGSettingsGnome : ThemeBackendKind::kNone;
}

const char* ThemeBackendName(ThemeBackendKind kind) {
  switch (kind) {
    case ThemeBackendKind::kGSettingsGnome:
      return "GSettings (org.gnome.desktop.interface cursor-theme)";
    case ThemeBackendKind::kGSettingsCinnamon:
      return "GSettings (org.cinnamon.desktop.interface cursor-theme)";
    case ThemeBackendKind::kGSettingsMate:
      return "GSettings (org.mate.peripherals-mouse cursor-theme)";
    case ThemeBackendKind::kPlasma:
      return "Plasma (plasma-apply-cursortheme)";
    case ThemeBackendKind::kSway:
      return "sway's IPC (seat * xcursor_theme)";
    case ThemeBackendKind::kHyprland:
      return "Hyprland (hyprctl setcursor)";
    case ThemeBackendKind::kXfconf:
      return "xfconf (xsettings /Gtk/CursorThemeName)";
    case ThemeBackendKind::kXSettings:
      return "XSETTINGS of its own (Gtk/CursorThemeName; no settings daemon runs)";
    case ThemeBackendKind::kNone:
      // kNone shares the return after the switch with any value outside the enumeration. Without a
      // default label, compilers can warn when a new kind has no case.
      break;
  }
  return "none";
}

const char* ThemeBackendId(ThemeBackendKind kind) {
  switch (kind) {
    case ThemeBackendKind::kGSettingsGnome:
      return "gsettings-gnome";
    case ThemeBackendKind::kGSettingsCinnamon:
      return "gsettings-cinnamon";
    case ThemeBackendKind::kGSettingsMate:
      return "gsettings-mate";
    case ThemeBackendKind::kPlasma:
      return "plasma";
    case ThemeBackendKind::kSway:
      return "sway";
    case ThemeBackendKind::kHyprland:
      return "hyprland";
    case ThemeBackendKind::kXfconf:
      return "xfconf";
    case ThemeBackendKind::kXSettings:
      return "xsettings";
    case ThemeBackendKind::kNone:
      break;
  }
  return "none";
}

}  // namespace quillomere::linux_shell
