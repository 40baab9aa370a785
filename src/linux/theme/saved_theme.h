#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// The one keeper of the user's cursor setting while the Moon's theme is on
// show. It is on disk before the desktop is first switched, and it goes only
// once the desktop reads the user's value back, so that whatever ends the
// program (a crash, a lost bus, a full disk) the next start, the guard or
// `quillomere --restore-theme` can finish putting it back.

namespace quillomere::linux_shell {

// A desktop's cursor setting exactly as it is: a value the user set (which
// may be empty: xfconf as Debian ships it) or none at all, so that the
// desktop's own default applies and keeps following the system's.
struct ThemeSetting {
  bool set = false;
  std::string theme;

  static ThemeSetting Unset() { return {}; }
  static ThemeSetting Of(std::string theme) { return {true, std::move(theme)}; }
  bool operator==(const ThemeSetting& other) const { return set == other.set && (!set || theme == other.theme); }
  bool operator!=(const ThemeSetting& other) const { return !(*this == other); }
};

// Whether `name` can be a cursor theme: the name of a folder under an icon
// folder, 1 to 255 bytes of UTF-8 without control characters, slashes,
// backslashes or quotes, and not hidden or an option (no leading '.' or
// '-'). Anything else is refused, not passed on to a desktop, a file or a
// command.
bool IsThemeName(std::string_view name);

// A name or value for one line on stderr: printable ASCII as it is, every
// other byte as \xNN, cut at 80 characters.
std::string EscapedForLine(std::string_view text);

// A readable account of a setting, for messages: "Adwaita", "(empty)",
// "(not set)".
std::string Describe(const ThemeSetting& setting);

class SavedTheme {
 public:
  // `file` is SavedThemePath; `backend` names the desktop interface the
  // setting belongs to (a user may run more than one desktop), one word.
  SavedTheme(std::filesystem::path file, std::string backend);

  enum class Found { kNone, kSetting, kRefused };
  struct Loaded {
    Found found = Found::kNone;
    ThemeSetting setting;  // with kSetting
    std::string why;       // with kRefused, safe to print
  };
  // This backend's record. A record that is too long, not UTF-8, not a
  // theme name or one of the Moon's own is refused: it is never put back.
  Loaded Load() const;

  // Keeps `setting` as this backend's record, beside and renamed into
  // place, mode 600, never through a link. False, with why, when it cannot
  // be kept: then the desktop must not be switched.
  bool Save(const ThemeSetting& setting, std::string& why) const;

  // The desktop reads the user's value back: the record has done its job.
  void Forget() const;

  const std::filesystem::path& file() const { return file_; }
  bool usable() const { return !file_.empty(); }

 private:
  std::filesystem::path file_;
  std::string backend_;
};

// $XDG_STATE_HOME/quillomere/cursor-theme, or ~/.local/state/...; empty when
// neither variable is usable.
std::filesystem::path SavedThemePath(const char* stateHome, const char* home);

}  // namespace quillomere::linux_shell
