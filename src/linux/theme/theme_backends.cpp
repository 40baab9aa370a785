// The backends: GSettings through GIO (the same code for GNOME's, Cinnamon's
// and MATE's key), sway's IPC socket, xfconf over D-Bus, and the tools that
// Plasma and Hyprland provide for exactly this.

#define G_SETTINGS_ENABLE_BACKEND
#include <gio/gio.h>
#include <gio/gsettingsbackend.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "linux/dbus/sd_bus_handles.h"
#include "linux/theme/theme_backend.h"

// Handed to the tools started by RunTool, so that they see the same display, session and PATH as
// this program.
extern char** environ;

namespace quillomere::linux_shell {

namespace {

std::string EnvOr(const char* name, const char* otherwise) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? value : otherwise;
}

// Accepts 1 to 512, and 0 stands for not said: "32" gives 32, while "600", "-5", "abc" and an
// unset variable give 0.
int EnvSize() {
  const char* value = std::getenv("XCURSOR_SIZE");
  const int size = value != nullptr ? std::atoi(value) : 0;
  return size > 0 && size <= 512 ? size : 0;
}

// ---- GSettings ---------------------------------------------------------

class GSettingsTheme final : public ThemeBackend {
 public:
  // Takes over the caller's reference to settings. The key names are kept as pointers, not copied,
  // so they must outlive the object; MakeThemeBackend passes string literals.
  GSettingsTheme(GSettings* settings, const char* themeKey, const char* sizeKey)
      : settings_(settings), themeKey_(themeKey), sizeKey_(sizeKey) {}
  ~GSettingsTheme() override { g_object_unref(settings_); }
  // A copy would release the same GSettings reference a second time.
  GSettingsTheme(const GSettingsTheme&) = delete;
  GSettingsTheme& operator=(const GSettingsTheme&) = delete;

  std::string CurrentTheme() override {
    // dconf reads its database file on every read: fresh without a main loop.
    gchar* value = g_settings_get_string(settings_, themeKey_);
    // GLib returns a newly allocated string, which is copied here and then freed.
    std::string theme = value != nullptr ? value : "";
    g_free(value);
    return theme;
  }

  // sizeKey_ is null when the schema has no such key. GLib ends the program when asked for a key
  // the schema lacks, so the test has to come first.
  int CurrentSize() override { return sizeKey_ != nullptr ? g_settings_get_int(settings_, sizeKey_) : 0; }

  bool SetTheme(const std::string& theme, int /*size: the desktop's own key stays as it is*/,
                std::string& why) override {
    // False means that the key is not writable, for instance because an administrator has locked
    // it.
    if (!g_settings_set_string(settings_, themeKey_, theme.c_str())) {
      why = std::string("GSettings refused the key ") + themeKey_;
      return false;
    }
    // Writes travel to dconf-service asynchronously; the restore at exit must
    // arrive before the process ends.
    g_settings_sync();
    return true;
  }

 private:
  GSettings* settings_;
  const char* themeKey_;
  const char* sizeKey_;
};

// Everything is checked before the GSettings object is made, because GLib treats a missing schema
// or key as a programming error and aborts instead of returning a failure.
std::unique_ptr<ThemeBackend> MakeGSettings(const char* schemaId, const char* themeKey, const char* sizeKey,
                                            std::string& why) {
  GSettingsSchemaSource* source = g_settings_schema_source_get_default();
  // The default source is null when no schemas are installed at all. TRUE also searches the parent
  // sources, such as the system's folders behind the user's own.
  GSettingsSchema* schema = source != nullptr ? g_settings_schema_source_lookup(source, schemaId, TRUE) : nullptr;
  if (schema == nullptr || !g_settings_schema_has_key(schema, themeKey)) {
    // The lookup gave out a reference, so each way out of this function from here on has to give
    // it back.
    if (schema != nullptr) g_settings_schema_unref(schema);
    why = std::string("the GSettings schema ") + schemaId + " is not installed";
    return nullptr;
  }
  // A missing size key does not rule the backend out; only CurrentSize then answers 0.
  if (sizeKey != nullptr && !g_settings_schema_has_key(schema, sizeKey)) sizeKey = nullptr;
  // Without dconf GIO keeps settings in memory: a change would reach nobody.
  ::GSettingsBackend* settingsBackend = g_settings_backend_get_default();
  // The backend is recognised by its GObject type name, so no declaration of the class is needed.
  const bool inMemory = settingsBackend != nullptr && std::strcmp(G_OBJECT_TYPE_NAME(settingsBackend),
                                                                  "GMemorySettingsBackend") == 0;
  if (settingsBackend != nullptr) g_object_unref(settingsBackend);
  if (inMemory) {
    g_settings_schema_unref(schema);
    why = "GSettings has no settings daemon here (dconf is not installed)";
    return nullptr;
  }
  // The two nulls choose the default backend and the path the schema itself names. The new object
  // holds its own reference to the schema, so ours can be dropped right after.
  GSettings* settings = g_settings_new_full(schema, nullptr, nullptr);
  g_settings_schema_unref(schema);
  return std::make_unique<GSettingsTheme>(settings, themeKey, sizeKey);
}

// ---- sway ------------------------------------------------------------------

class SwayBackend final : public ThemeBackend {
 public:
  explicit SwayBackend(std::string socket) : socket_(std::move(socket)) {}

  // sway tells its clients the theme it was given in the environment.
  std::string CurrentTheme() override { return EnvOr("XCURSOR_THEME", "default"); }
  // Theme and size come from this process's environment, which SetTheme does not change, so they
  // keep naming what was set at the start.
  int CurrentSize() override { return EnvSize(); }

  bool SetTheme(const std::string& theme, int size, std::string& why) override {
    // The size falls back in steps: the one asked for, then XCURSOR_SIZE, then 24. With size 0 and
    // XCURSOR_SIZE=32, the command for quillomere-moon3 is "seat * xcursor_theme quillomere-moon3
    // 32".
    const std::string command =
        "seat * xcursor_theme " + theme + " " + std::to_string(size > 0 ? size : (EnvSize() > 0 ? EnvSize() : 24));
    std::string reply;
    // True here only means that a reply arrived. Whether sway accepted the command stands in the
    // reply's JSON, which is searched as text, with and without the space after the colon.
    if (!RunCommand(command, reply, why)) return false;
    if (reply.find("\"success\": true") == std::string::npos && reply.find("\"success\":true") == std::string::npos) {
      why = "sway refused \"" + command + "\": " + reply;
      return false;
    }
    return true;
  }

 private:
  // One message of the i3/sway IPC: "i3-ipc", the payload's length and type
  // (0, RUN_COMMAND) in native byte order, the payload; the reply alike.
  bool RunCommand(const std::string& command, std::string& reply, std::string& why) const {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path must be shorter than sun_path, not equal to it, because the copy below also takes
    // the closing zero byte. With Linux's 108 bytes, 107 characters fit.
    if (fd < 0 || socket_.size() >= sizeof address.sun_path) {
      if (fd >= 0) ::close(fd);
      why = "cannot open sway's socket " + socket_;
      return false;
    }
    std::memcpy(address.sun_path, socket_.c_str(), socket_.size() + 1);
    // From here on there is no early return: ok carries the first failure past the remaining
    // steps, so the descriptor is closed at the one place at the end.
    bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    if (!ok) why = "cannot reach sway at " + socket_ + ": " + std::strerror(errno);
    std::string message = "i3-ipc";
    const std::uint32_t header[2] = {static_cast<std::uint32_t>(command.size()), 0};
    message.append(reinterpret_cast<const char*>(header), sizeof header);
    message += command;
    ok = ok && WriteAll(fd, message);
    // 14 bytes are the 6 of "i3-ipc", 4 of length and 4 of type. The length starts at offset 6,
    // which is not aligned for a 32-bit read, hence the memcpy.
    char head[14];
    ok = ok && ReadAll(fd, head, sizeof head) && std::memcmp(head, "i3-ipc", 6) == 0;
    std::uint32_t length = 0;
    if (ok) std::memcpy(&length, head + 6, sizeof length);
    // Checked before the reply is allocated, so a nonsensical length cannot ask for gigabytes;
    // replies of 1 MiB or more count as failed.
    ok = ok && length < (1U << 20);
    if (ok) {
      reply.assign(length, '\0');
      ok = ReadAll(fd, reply.data(), length);
    }
    // A connect error has already written a more exact reason, which is kept.
    if (!ok && why.empty()) why = "sway's socket " + socket_ + " did not answer";
    ::close(fd);
    return ok;
  }

  // A stream socket may take only part of the data: if 60 of 100 bytes are accepted, the next
  // write starts at byte 60 with the other 40. An interrupted write is repeated from the same
  // place.
  static bool WriteAll(int fd, const std::string& data) {
    std::size_t done = 0;
    while (done < data.size()) {
      const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      done += static_cast<std::size_t>(n);
    }
    return true;
  }

  // Succeeds only when all size bytes have come. A read of 0 means the other side closed early and
  // counts as failure; a size of 0 succeeds without reading.
  static bool ReadAll(int fd, char* out, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
      const ssize_t n = ::read(fd, out + done, size - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      done += static_cast<std::size_t>(n);
    }
    return true;
  }

  std::string socket_;
};

// ---- tools: Plasma, Hyprland -----------------------------------------------

// Runs a program found on PATH with arguments and waits; its exit status, or
// -1 when it cannot be started.
int RunTool(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  // The pointers borrow from argv, which outlives the call. The cast only satisfies the signature,
  // as posix_spawnp does not change the strings.
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  pid_t child = 0;
  if (::posix_spawnp(&child, args[0], nullptr, nullptr, args.data(), environ) != 0) return -1;
  int status = 0;
  // A signal may interrupt the wait; without the retry the status would be read before the child
  // had ended, and the child would be left unreaped.
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // A tool ended by a signal has no exit status and gives -1, like one that never started.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Looks for an executable without starting it, so callers can tell a tool that is not installed
// from one that fails. Empty PATH entries, which stand for the working directory, are skipped.
bool OnPath(const char* program) {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path != nullptr ? path : "/usr/bin:/bin");
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    if (!folder.empty() && ::access((folder + "/" + program).c_str(), X_OK) == 0) return true;
  }
  return false;
}

// kcminputrc's [Mouse] cursorTheme and cursorSize, where Plasma keeps them.
std::string KdeConfigPath() {
  const std::string config = EnvOr("XDG_CONFIG_HOME", "");
  // The XDG rules require an absolute path here, so a relative value is ignored and ~/.config is
  // used.
  if (!config.empty() && config[0] == '/') return config + "/kcminputrc";
  return EnvOr("HOME", "") + "/.config/kcminputrc";
}

// Returns the first value of the key inside [Mouse], or an empty string when the file, section or
// key is missing. The "=" is part of the comparison, so a longer key with the same beginning does
// not match.
std::string KdeMouseValue(const std::string& key) {
  std::ifstream in(KdeConfigPath());
  std::string line;
  bool inMouse = false;
  while (std::getline(in, line)) {
    // Each section header switches the flag on or off, so a key of the same name in another
    // section is passed over.
    if (!line.empty() && line[0] == '[') inMouse = line == "[Mouse]";
    if (inMouse && line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
  }
  return {};
}

class PlasmaBackend final : public ThemeBackend {
 public:
  // Holds its own reference: the shell may drop its connection first.
  explicit PlasmaBackend(sd_bus* bus) : bus_(bus != nullptr ? sd_bus_ref(bus) : nullptr) {}
  ~PlasmaBackend() override { sd_bus_unref(bus_); }
  PlasmaBackend(const PlasmaBackend&) = delete;
  PlasmaBackend& operator=(const PlasmaBackend&) = delete;

  std::string CurrentTheme() override {
    const std::string theme = KdeMouseValue("cursorTheme");
    // Without an entry Plasma uses its own default theme, so that name is given instead of an
    // empty one, which would mean that the desktop cannot tell.
    return theme.empty() ? "breeze_cursors" : theme;
  }
  // A missing entry is an empty string, which atoi turns into 0, the value for not said.
  int CurrentSize() override { return std::atoi(KdeMouseValue("cursorSize").c_str()); }

  bool SetTheme(const std::string& theme, int, std::string& why) override {
    // The tool writes kcminputrc and tells every running program.
    if (OnPath("plasma-apply-cursortheme")) {
      // Where the tool exists its answer is final; writing the file by hand is only for systems
      // without it.
      if (RunTool({"plasma-apply-cursortheme", theme}) == 0) return true;
      why = "plasma-apply-cursortheme " + theme + " failed";
      return false;
    }
    // The file comes before the signal, so that a program rereading its settings on the signal
    // finds the new theme.
    if (!WriteKdeMouseTheme(theme)) {
      why = "cannot write " + KdeConfigPath();
      return false;
    }
    // KGlobalSettings' "settings changed" with the cursor category (5).
    if (bus_ == nullptr ||
        sd_bus_emit_signal(bus_, "/KGlobalSettings", "org.kde.KGlobalSettings", "notifyChange", "ii", 5, 0) < 0) {
      why = "cannot tell Plasma of the new cursor theme";
      return false;
    }
    return true;
  }

 private:
  // Rewrites the whole file in memory and changes only the cursorTheme line of [Mouse]; other
  // lines keep their text and order. A missing file reads as no lines and becomes one with just
  // this section and key.
  static bool WriteKdeMouseTheme(const std::string& theme) {
    std::vector<std::string> lines;
    {
      std::ifstream in(KdeConfigPath());
      for (std::string line; std::getline(in, line);) lines.push_back(line);
    }
    bool inMouse = false;
    bool written = false;
    std::vector<std::string> out;
    for (const std::string& line : lines) {
      if (!line.empty() && line[0] == '[') {
        // [Mouse] ends here without the key, so it is added before the next header: "[Mouse]",
        // "cursorSize=24", "[Keyboard]" gets the new line between the last two.
        if (inMouse && !written) {
          out.push_back("cursorTheme=" + theme);
          written = true;
        }
        inMouse = line == "[Mouse]";
      }
      // The first cursorTheme line is replaced where it stands, and further ones in the section
      // are dropped.
      if (inMouse && line.rfind("cursorTheme=", 0) == 0) {
        if (!written) out.push_back("cursorTheme=" + theme);
        written = true;
        continue;
      }
      out.push_back(line);
    }
    // Either the file ended inside [Mouse], and the key alone is missing, or there was no such
    // section and the header is needed too.
    if (!written) {
      if (!inMouse) out.push_back("[Mouse]");
      out.push_back("cursorTheme=" + theme);
    }
    const std::string path = KdeConfigPath();
    std::ofstream file(path + ".new", std::ios::trunc);
    for (const std::string& line : out) file << line << '\n';
    // Closing first flushes the rest, so the test below covers opening, writing and closing alike.
    // Only a complete file is renamed over the old one; otherwise the old one stays.
    file.close();
    return file && std::rename((path + ".new").c_str(), path.c_str()) == 0;
  }

  sd_bus* bus_;
};

class HyprlandBackend final : public ThemeBackend {
 public:
  std::string CurrentTheme() override { return EnvOr("XCURSOR_THEME", "default"); }
  int CurrentSize() override { return EnvSize(); }

  bool SetTheme(const std::string& theme, int size, std::string& why) override {
    // The size falls back as for sway: the one asked for, then XCURSOR_SIZE, then 24.
    const std::string pixels = std::to_string(size > 0 ? size : (EnvSize() > 0 ? EnvSize() : 24));
    if (RunTool({"hyprctl", "setcursor", theme, pixels}) == 0) return true;
    why = "hyprctl setcursor " + theme + " " + pixels + " failed";
    return false;
  }
};

// ---- xfconf ------------------------------------------------------------------

constexpr char kXfconfName[] = "org.xfce.Xfconf";
constexpr char kXfconfPath[] = "/org/xfce/Xfconf";
// The xfconf channel that holds the GTK settings; it is the first argument of each property call
// below.
constexpr char kXfconfChannel[] = "xsettings";

class XfconfBackend final : public ThemeBackend {
 public:
  // Holds its own reference: the shell may drop its connection first.
  explicit XfconfBackend(sd_bus* bus) : bus_(sd_bus_ref(bus)) {}
  ~XfconfBackend() override { sd_bus_unref(bus_); }
  XfconfBackend(const XfconfBackend&) = delete;
  XfconfBackend& operator=(const XfconfBackend&) = delete;

  std::string CurrentTheme() override { return GetString("/Gtk/CursorThemeName"); }
  // Any failure leaves 0, the value for not said, so callers need no separate error path.
  int CurrentSize() override {
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* raw = nullptr;
    int size = 0;
    if (sd_bus_call_method(bus_, kXfconfName, kXfconfPath, kXfconfName, "GetProperty", &error, &raw, "ss",
                           kXfconfChannel, "/Gtk/CursorThemeSize") >= 0) {
      const UniqueMessage reply(raw);
      std::int32_t value = 0;
      // The reply is a variant, and the read succeeds only if it holds a 32-bit integer; another
      // type leaves size at 0.
      if (sd_bus_message_read(raw, "v", "i", &value) >= 0) size = value;
    }
    sd_bus_error_free(&error);
    return size;
  }

  bool SetTheme(const std::string& theme, int, std::string& why) override {
    sd_bus_error error = SD_BUS_ERROR_NULL;
    // For the "v" in "ssv", sd-bus expects the contained type first and then the value, which is
    // why "s" stands before the theme.
    const int r = sd_bus_call_method(bus_, kXfconfName, kXfconfPath, kXfconfName, "SetProperty", &error, nullptr,
                                     "ssv", kXfconfChannel, "/Gtk/CursorThemeName", "s", theme.c_str());
    // The service's own message is preferred; without one, the negative return value is a negated
    // errno and gives the text.
    if (r < 0) why = std::string("xfconf refused the theme: ") + (error.message ? error.message : std::strerror(-r));
    sd_bus_error_free(&error);
    return r >= 0;
  }

 private:
  std::string GetString(const char* property) {
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* raw = nullptr;
    std::string value;
    if (sd_bus_call_method(bus_, kXfconfName, kXfconfPath, kXfconfName, "GetProperty", &error, &raw, "ss",
                           kXfconfChannel, property) >= 0) {
      const UniqueMessage reply(raw);
      const char* text = nullptr;
      // text points into the message, so it must be copied into value before reply releases it at
      // the end of the block.
      if (sd_bus_message_read(raw, "v", "s", &text) >= 0 && text != nullptr) value = text;
    }
    sd_bus_error_free(&error);
    return value;
  }

  sd_bus* bus_;
};

}  // namespace

// Checks what each backend needs before making it, so that a null result comes with a reason in
// why.
std::unique_ptr<ThemeBackend> MakeThemeBackend(ThemeBackendKind kind, sd_bus* bus, std::string& why) {
  switch (kind) {
    case ThemeBackendKind::kGSettingsGnome:
      return MakeGSettings("org.gnome.desktop.interface", "cursor-theme", "cursor-size", why);
    case ThemeBackendKind::kGSettingsCinnamon:
      return MakeGSettings("org.cinnamon.desktop.interface", "cursor-theme", "cursor-size", why);
    case ThemeBackendKind::kGSettingsMate:
      // MATE keeps these keys under its mouse settings, not under an interface schema as GNOME and
      // Cinnamon do.
      return MakeGSettings("org.mate.peripherals-mouse", "cursor-theme", "cursor-size", why);
    case ThemeBackendKind::kSway: {
      const char* socket = std::getenv("SWAYSOCK");
      if (socket == nullptr || *socket == '\0') {
        why = "SWAYSOCK is not set";
        return nullptr;
      }
      return std::make_unique<SwayBackend>(socket);
    }
    case ThemeBackendKind::kHyprland:
      if (!OnPath("hyprctl")) {
        why = "hyprctl is not on PATH";
        return nullptr;
      }
      return std::make_unique<HyprlandBackend>();
    case ThemeBackendKind::kPlasma:
      // A null bus is accepted here, since plasma-apply-cursortheme works without one; only the
      // fallback in SetTheme needs it.
      return std::make_unique<PlasmaBackend>(bus);
    case ThemeBackendKind::kXfconf:
      // Unlike Plasma's, this backend does all its work over the bus, so it is refused here rather
      // than failing on each call.
      if (bus == nullptr) {
        why = "xfconf needs the session bus";
        return nullptr;
      }
      return std::make_unique<XfconfBackend>(bus);
    case ThemeBackendKind::kNone:
      break;
  }
  // Reached for kNone, as the other kinds return inside the switch.
  why = "no desktop whose cursor theme the program knows how to set";
  return nullptr;
}

}  // namespace quillomere::linux_shell
