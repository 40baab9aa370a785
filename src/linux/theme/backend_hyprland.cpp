// Hyprland's own tool. Hyprland keeps no query for the theme it shows; the
// environment it gives programs is the only word on the user's theme, and
// one of the Moon's found there is not the user's.

#include <cstdlib>

#include "linux/theme/desktop_tool.h"
#include "linux/theme/moon_themes.h"
#include "linux/theme/theme_backends.h"

namespace quillomere::linux_shell {

namespace {

class HyprlandBackend final : public ThemeBackend {
 public:
  bool Read(ThemeReading& reading, std::string&) override {
    reading = {};
    const char* theme = std::getenv("XCURSOR_THEME");
    if (theme != nullptr && *theme != '\0' && !IsMoonTheme(theme)) reading.setting = ThemeSetting::Of(theme);
    reading.inForce = reading.setting.set ? reading.setting.theme : "default";
    reading.size = EnvCursorSize();
    reading.shownKnown = false;
    return true;
  }

  bool Show(const std::string& theme, int size, std::string& why) override {
    const int pixels = size > 0 ? size : (EnvCursorSize() > 0 ? EnvCursorSize() : 24);
    return RunDesktopTool({"hyprctl", "setcursor", theme, std::to_string(pixels)}, kDesktopTimeoutMs, why);
  }

  bool PutBack(const ThemeSetting& setting, int size, std::string& why) override {
    return Show(setting.set && !setting.theme.empty() ? setting.theme : "default", size, why);
  }

  bool ReadsBack() const override { return false; }
};

}  // namespace

std::unique_ptr<ThemeBackend> MakeHyprlandBackend(std::string& why) {
  if (!OnPath("hyprctl")) {
    why = "hyprctl is not on PATH";
    return nullptr;
  }
  return std::make_unique<HyprlandBackend>();
}

}  // namespace quillomere::linux_shell
