// xfconf over D-Bus: the xsettings channel's /Gtk/CursorThemeName, which
// xfsettingsd publishes to every X11 program. Debian ships it set and
// empty; a property that is not there is a state of its own, put back by
// a reset.

#include <cstring>

#include "linux/dbus/sd_bus_handles.h"
#include "linux/theme/theme_backends.h"

namespace quillomere::linux_shell {

namespace {

// Reads and sets the cursor theme in xfconf's xsettings channel through blocking calls on the
// session bus. Read tells a property that is missing from one that is set and empty, and PutBack
// answers the first with a reset and the second with a write. Both writes go through Call, which
// sends the message and words the failure. The cursor size is read but not written.
// MakeXfconfBackend bounds the wait on the bus before it builds the backend, which covers the
// reads.
constexpr char kXfconfName[] = "org.xfce.Xfconf";
constexpr char kXfconfPath[] = "/org/xfce/Xfconf";
constexpr char kChannel[] = "xsettings";
constexpr char kThemeProperty[] = "/Gtk/CursorThemeName";
constexpr char kSizeProperty[] = "/Gtk/CursorThemeSize";

class XfconfBackend final : public ThemeBackend {
 public:
  // Holds its own reference: the shell may drop its connection first.
  explicit XfconfBackend(sd_bus* bus) : bus_(sd_bus_ref(bus)) {}
  ~XfconfBackend() override { sd_bus_unref(bus_); }
  XfconfBackend(const XfconfBackend&) = delete;
  XfconfBackend& operator=(const XfconfBackend&) = delete;

  bool Read(ThemeReading& reading, std::string& why) override {
    reading = {};
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* raw = nullptr;
    const int r = sd_bus_call_method(bus_, kXfconfName, kXfconfPath, kXfconfName, "GetProperty", &error, &raw, "ss",
                                     kChannel, kThemeProperty);
    bool ok = true;
    if (r >= 0) {
      const UniqueMessage reply(raw);
      const char* text = nullptr;
      // The value comes wrapped in a variant: "v" with "s" opens it and fails on any other type.
      // The text points into the message and holds only as long as the reply does.
      ok = sd_bus_message_read(raw, "v", "s", &text) >= 0 && text != nullptr;
      if (ok) reading.setting = ThemeSetting::Of(text);
      if (!ok) why = "xfconf's " + std::string(kThemeProperty) + " is not a string";
    } else if (!sd_bus_error_has_name(&error, "org.xfce.Xfconf.Error.PropertyNotFound")) {
      why = std::string("xfconf cannot be asked: ") + (error.message != nullptr ? error.message : std::strerror(-r));
      ok = false;
    }
    sd_bus_error_free(&error);
    if (!ok) return false;
    reading.inForce = reading.setting.set && !reading.setting.theme.empty() ? reading.setting.theme : "default";
    reading.size = ReadSize();
    return true;
  }

  bool Show(const std::string& theme, int, std::string& why) override {
    return Call("SetProperty", why, [&](sd_bus_message* m) {
      return sd_bus_message_append(m, "ssv", kChannel, kThemeProperty, "s", theme.c_str());
    });
  }

  bool PutBack(const ThemeSetting& setting, int size, std::string& why) override {
    if (setting.set) return Show(setting.theme, size, why);
    // The closing 0 is the recursive flag: only this property is reset, none below it.
    return Call("ResetProperty", why,
                [&](sd_bus_message* m) { return sd_bus_message_append(m, "ssb", kChannel, kThemeProperty, 0); });
  }

 private:
  // `append` adds the arguments and returns sd-bus's result; when that is negative the call is not
  // sent, and the reason is worded from the code, as the error then holds no message.
  template <typename Append>
  bool Call(const char* method, std::string& why, Append append) {
    sd_bus_message* raw = nullptr;
    if (sd_bus_message_new_method_call(bus_, &raw, kXfconfName, kXfconfPath, kXfconfName, method) < 0) {
      why = "cannot ask xfconf";
      return false;
    }
    const UniqueMessage call(raw);
    sd_bus_error error = SD_BUS_ERROR_NULL;
    int r = append(raw);
    // sd-bus counts in microseconds: 2000 ms would be passed as 2000000.
    if (r >= 0) r = sd_bus_call(bus_, raw, static_cast<std::uint64_t>(kDesktopTimeoutMs) * 1000U, &error, nullptr);
    if (r < 0) {
      why = std::string("xfconf refused ") + method + ": " + (error.message != nullptr ? error.message : std::strerror(-r));
    }
    sd_bus_error_free(&error);
    return r >= 0;
  }

  // Gives 0 when the property is missing, is not an integer or cannot be asked for; unlike the
  // theme, a size that cannot be read does not fail Read.
  int ReadSize() {
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* raw = nullptr;
    int size = 0;
    if (sd_bus_call_method(bus_, kXfconfName, kXfconfPath, kXfconfName, "GetProperty", &error, &raw, "ss", kChannel,
                           kSizeProperty) >= 0) {
      const UniqueMessage reply(raw);
      std::int32_t value = 0;
      if (sd_bus_message_read(raw, "v", "i", &value) >= 0) size = value;
    }
    sd_bus_error_free(&error);
    return size;
  }

  sd_bus* bus_;
};

}  // namespace

// The timeout is set on the connection itself, so it also holds for others' calls on this bus that
// name none of their own.
std::unique_ptr<ThemeBackend> MakeXfconfBackend(sd_bus* bus, std::string& why) {
  if (bus == nullptr) {
    why = "xfconf needs the session bus";
    return nullptr;
  }
  // No question to the desktop may hold the program for long.
  sd_bus_set_method_call_timeout(bus, static_cast<std::uint64_t>(kDesktopTimeoutMs) * 1000U);
  return std::make_unique<XfconfBackend>(bus);
}

}  // namespace quillomere::linux_shell
