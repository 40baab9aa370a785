// Plasma: its own tool where it is installed (it writes kcminputrc and tells
// every running program), else kcminputrc's [Mouse] cursorTheme written by
// hand and KGlobalSettings' notice. The file is the user's: edited in place
// as Plasma edits it, a link kept a link and its mode kept.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <vector>

#include "linux/theme/desktop_tool.h"
#include "linux/theme/small_file.h"
#include "linux/theme/theme_backends.h"

namespace quillomere::linux_shell {

namespace {

constexpr char kThemeKey[] = "cursorTheme";
constexpr char kSizeKey[] = "cursorSize";
constexpr std::size_t kLargestConfig = 1 << 20;

std::string KdeConfigPath() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config != nullptr && config[0] == '/') return std::string(config) + "/kcminputrc";
  const char* home = std::getenv("HOME");
  return std::string(home != nullptr ? home : "") + "/.config/kcminputrc";
}

// The user's kcminputrc, read through a link as Plasma reads it. False
// (and why) where it is there but cannot be read whole: then it is neither
// taken as "no setting" nor written back with a part of it missing.
bool ReadConfig(const std::string& path, std::string& text, std::string& why) {
  switch (ReadSmallFile(AT_FDCWD, path.c_str(), kLargestConfig, Links::kFollow, text)) {
    case SmallFile::kRead:
    case SmallFile::kMissing:
      return true;
    case SmallFile::kUnreadable:
      why = "cannot read " + EscapedForLine(path) + ": " + std::strerror(errno);
      return false;
    case SmallFile::kNotRegular:
      why = EscapedForLine(path) + " is not a regular file";
      return false;
    case SmallFile::kTooLarge:
      why = EscapedForLine(path) + " is larger than any kcminputrc; it is left as it is";
      return false;
  }
  return false;
}

// The value of a key in [Mouse]; false when the key is not there.
bool MouseValue(const std::string& text, const std::string& key, std::string& value) {
  std::istringstream lines(text);
  std::string line;
  bool inMouse = false;
  bool found = false;
  while (std::getline(lines, line)) {
    if (!line.empty() && line[0] == '[') inMouse = line == "[Mouse]";
    if (inMouse && line.rfind(key + "=", 0) == 0) {
      value = line.substr(key.size() + 1);
      found = true;
    }
  }
  return found;
}

// The text with [Mouse]'s key set to `value`, or taken out when `value` is
// null; every other line as it was.
std::string WithMouseValue(const std::string& text, const std::string& key, const std::string* value) {
  std::istringstream lines(text);
  std::string line;
  std::string out;
  bool inMouse = false;
  bool sawMouse = false;
  bool written = value == nullptr;
  const auto put = [&] {
    if (!written) out += key + "=" + *value + "\n";
    written = true;
  };
  while (std::getline(lines, line)) {
    if (!line.empty() && line[0] == '[') {
      if (inMouse) put();
      inMouse = line == "[Mouse]";
      sawMouse = sawMouse || inMouse;
    }
    if (inMouse && line.rfind(key + "=", 0) == 0) {
      put();
      continue;
    }
    out += line + "\n";
  }
  if (inMouse) put();
  if (!written) {
    if (!sawMouse) out += (out.empty() || out.back() == '\n' ? "" : "\n") + std::string("[Mouse]\n");
    put();
  }
  return out;
}

// Writes the file where it really is, beside and renamed into place with
// the mode it had, so that a link into a dotfiles folder stays a link.
bool WriteConfig(const std::string& path, const std::string& text, std::string& why) {
  char resolved[PATH_MAX];
  const std::string target = ::realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : path;
  struct stat st {};
  const mode_t mode = ::stat(target.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0600;
  const std::string fresh = target + ".quillomere-new";
  ::unlink(fresh.c_str());
  const int fd = ::open(fresh.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    why = "cannot write " + EscapedForLine(fresh) + ": " + std::strerror(errno);
    return false;
  }
  bool ok = ::fchmod(fd, mode) == 0 && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) &&
            ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  ok = ok && ::rename(fresh.c_str(), target.c_str()) == 0;
  if (!ok) {
    why = "cannot write " + EscapedForLine(target) + ": " + std::strerror(errno);
    ::unlink(fresh.c_str());
  }
  return ok;
}

class PlasmaBackend final : public ThemeBackend {
 public:
  // Holds its own reference: the shell may drop its connection first.
  explicit PlasmaBackend(sd_bus* bus) : bus_(bus != nullptr ? sd_bus_ref(bus) : nullptr) {}
  ~PlasmaBackend() override { sd_bus_unref(bus_); }
  PlasmaBackend(const PlasmaBackend&) = delete;
  PlasmaBackend& operator=(const PlasmaBackend&) = delete;

  bool Read(ThemeReading& reading, std::string& why) override {
    reading = {};
    std::string text;
    if (!ReadConfig(KdeConfigPath(), text, why)) return false;
    std::string value;
    if (MouseValue(text, kThemeKey, value)) reading.setting = ThemeSetting::Of(value);
    reading.inForce = reading.setting.set && !value.empty() ? value : "breeze_cursors";
    std::string size;
    reading.size = MouseValue(text, kSizeKey, size) ? std::atoi(size.c_str()) : 0;
    return true;
  }

  bool Show(const std::string& theme, int, std::string& why) override {
    if (OnPath("plasma-apply-cursortheme")) {
      return RunDesktopTool({"plasma-apply-cursortheme", theme}, kDesktopTimeoutMs, why);
    }
    return WriteAndTell(&theme, why);
  }

  bool PutBack(const ThemeSetting& setting, int size, std::string& why) override {
    // The tool cannot take a key away: a setting that was not there goes by hand.
    if (setting.set && !setting.theme.empty()) return Show(setting.theme, size, why);
    return WriteAndTell(setting.set ? &setting.theme : nullptr, why);
  }

 private:
  bool WriteAndTell(const std::string* theme, std::string& why) {
    const std::string path = KdeConfigPath();
    std::string text;
    if (!ReadConfig(path, text, why) || !WriteConfig(path, WithMouseValue(text, kThemeKey, theme), why)) return false;
    // KGlobalSettings' "settings changed" with the cursor category (5).
    if (bus_ == nullptr ||
        sd_bus_emit_signal(bus_, "/KGlobalSettings", "org.kde.KGlobalSettings", "notifyChange", "ii", 5, 0) < 0) {
      why = "cannot tell Plasma of the new cursor theme";
      return false;
    }
    sd_bus_flush(bus_);
    return true;
  }

  sd_bus* bus_;
};

}  // namespace

std::unique_ptr<ThemeBackend> MakePlasmaBackend(sd_bus* bus, std::string&) {
  return std::make_unique<PlasmaBackend>(bus);
}

}  // namespace quillomere::linux_shell
