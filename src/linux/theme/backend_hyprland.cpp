// Hyprland's own tool. Hyprland keeps no query for the theme it shows; the
// environment it gives programs is the only word on the user's theme, and
// one of the Moon's found there is not the user's.
//
// Hyprland also writes GNOME's cursor-theme key itself whenever it loads a
// theme (its cursor:sync_gsettings_theme, on by default), the one put back
// included, so the key is put back too: to what it held before the first
// change, or, when that is not known (after a crash) and it names one of
// ours, to no value of the user's: it was Hyprland's copy, not a choice.

#include <cstdlib>
#include <memory>
#include <optional>

#include "linux/theme/desktop_tool.h"
#include "linux/theme/moon_themes.h"
#include "linux/theme/theme_backends.h"

namespace quillomere::linux_shell {

namespace {

class HyprlandBackend final : public ThemeBackend {
 public:
  explicit HyprlandBackend(std::unique_ptr<ThemeBackend> gnome) : gnome_(std::move(gnome)) {}

  bool Read(ThemeReading& reading, std::string&) override {
    KeepGnomeKey();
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
    if (!Show(setting.set && !setting.theme.empty() ? setting.theme : "default", size, why)) return false;
    return PutBackGnomeKey(size, why);
  }

  bool ReadsBack() const override { return false; }

 private:
  void KeepGnomeKey() {
    if (!gnome_ || gnomeBefore_) return;
    ThemeReading gnome;
    std::string why;
    if (gnome_->Read(gnome, why) && !(gnome.setting.set && IsMoonTheme(gnome.setting.theme))) {
      gnomeBefore_ = gnome.setting;
    }
  }

  bool PutBackGnomeKey(int size, std::string& why) {
    if (!gnome_) return true;
    ThemeReading gnome;
    std::string unread;
    if (!gnome_->Read(gnome, unread)) return true;
    // Hyprland writes the key again for the theme put back, too.
    const bool ours = gnome.setting.set && IsMoonTheme(gnome.setting.theme);
    if (gnomeBefore_ ? gnome.setting == *gnomeBefore_ : !ours) return true;
    const ThemeSetting before = gnomeBefore_.value_or(ThemeSetting::Unset());
    if (!gnome_->PutBack(before, size, why)) {
      why = "GNOME's cursor-theme key, which Hyprland wrote: " + why;
      return false;
    }
    return true;
  }

  std::unique_ptr<ThemeBackend> gnome_;  // null where the schema is not installed
  std::optional<ThemeSetting> gnomeBefore_;
};

}  // namespace

std::unique_ptr<ThemeBackend> MakeHyprlandBackend(std::string& why) {
  if (!OnPath("hyprctl")) {
    why = "hyprctl is not on PATH";
    return nullptr;
  }
  std::string noSchema;
  return std::make_unique<HyprlandBackend>(
      MakeGSettingsBackend("org.gnome.desktop.interface", "cursor-theme", "cursor-size", noSchema));
}

}  // namespace quillomere::linux_shell
