// The table of desktops the theme mode knows, one row each: how its
// backend is made. Each backend is a file of its own (backend_*.cpp).

#include "linux/theme/theme_backends.h"

#include <cstdlib>

namespace quillomere::linux_shell {

namespace {

// `make` is a plain function pointer, so a lambda used in a row must capture nothing.
struct BackendRow {
  ThemeBackendKind kind;
  std::unique_ptr<ThemeBackend> (*make)(sd_bus* bus, std::string& why);
};

// The lambdas fit makers with other parameters to the one signature, dropping the bus where it is
// not needed. A new kind needs a row here, or MakeThemeBackend finds nothing for it.
constexpr BackendRow kBackends[] = {
    {ThemeBackendKind::kGSettingsGnome,
     [](sd_bus*, std::string& why) {
       return MakeGSettingsBackend("org.gnome.desktop.interface", "cursor-theme", "cursor-size", why);
     }},
    {ThemeBackendKind::kGSettingsCinnamon,
     [](sd_bus*, std::string& why) {
       return MakeGSettingsBackend("org.cinnamon.desktop.interface", "cursor-theme", "cursor-size", why);
     }},
    {ThemeBackendKind::kGSettingsMate,
     [](sd_bus*, std::string& why) {
       return MakeGSettingsBackend("org.mate.peripherals-mouse", "cursor-theme", "cursor-size", why);
     }},
    {ThemeBackendKind::kSway, [](sd_bus*, std::string& why) { return MakeSwayBackend(why); }},
    {ThemeBackendKind::kHyprland, [](sd_bus*, std::string& why) { return MakeHyprlandBackend(why); }},
    {ThemeBackendKind::kPlasma, MakePlasmaBackend},
    {ThemeBackendKind::kXfconf, MakeXfconfBackend},
    {ThemeBackendKind::kXSettings, [](sd_bus*, std::string& why) { return MakeXSettingsBackend(why); }},
};

}  // namespace

int EnvCursorSize() {
  const char* value = std::getenv("XCURSOR_SIZE");
  const int size = value != nullptr ? std::atoi(value) : 0;
  // Text that is not a number reads as 0, so "24" gives 24 while "big", "-5" and "1000" all give
  // 0.
  return size > 0 && size <= 512 ? size : 0;
}

// The first row of the kind decides, and its maker fills `why` if it fails. kNone has no row and
// so ends at the message below.
std::unique_ptr<ThemeBackend> MakeThemeBackend(ThemeBackendKind kind, sd_bus* bus, std::string& why) {
  for (const BackendRow& row : kBackends) {
    if (row.kind == kind) return row.make(bus, why);
  }
  why = "no desktop whose cursor theme the program knows how to set";
  return nullptr;
}

}  // namespace quillomere::linux_shell
