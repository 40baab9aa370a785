// XSETTINGS of the program's own, on an X11 desktop where no settings daemon
// runs (i3, openbox): nothing there reads a desktop's setting, but GTK
// programs and Chromium follow whoever owns the screen's _XSETTINGS_S<n>.
// The program owns it while the Moon is on show and publishes only the
// cursor theme and size. The selection and its window belong to a connection
// of the backend's own, so whatever ends the program, the server takes them
// away with it.
//
// GTK keeps the last values it read when the owner goes: before letting
// go, the program publishes what programs would use without a daemon
// (XCURSOR_THEME, the Xcursor.theme resource, "default") and gives them a
// moment to read it. After a crash, the saved record says that clients may
// still hold the Moon: the guard or the next start does the same again.
//
// A daemon that starts later and takes the selection is left to it: the
// program stops publishing and never takes it back.
//
// xcb rather than Xlib: it reports a lost server per call instead of through
// Xlib's one process-wide handler, which the X side's pointer owns.

#include <X11/Xresource.h>
#include <poll.h>
#include <time.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "linux/loop_descriptors.h"
#include "linux/theme/moon_themes.h"
#include "linux/theme/theme_backends.h"
#include "linux/x11/xsettings.h"

namespace quillomere::linux_shell {

namespace {

// How long the user's theme stays published before the selection goes, for
// the clients to read it: a client reads the property when told it changed,
// and a property already gone reads as no settings at all (Chromium misses
// it when the window goes at once).
constexpr int kSettleMs = 500;

struct ConnectionCloser {
  void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};
using UniqueConnection = std::unique_ptr<xcb_connection_t, ConnectionCloser>;

struct FreeDeleter {
  void operator()(void* reply) const { std::free(reply); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeDeleter>;

void Pause(int ms) {
  const timespec pause{ms / 1000, static_cast<long>(ms % 1000) * 1000 * 1000};
  nanosleep(&pause, nullptr);
}

xcb_atom_t Intern(xcb_connection_t* connection, const std::string& name) {
  const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
      connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.c_str()), nullptr));
  return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

xcb_window_t OwnerOf(xcb_connection_t* connection, xcb_atom_t selection) {
  const Reply<xcb_get_selection_owner_reply_t> reply(
      xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr));
  return reply ? reply->owner : xcb_window_t{XCB_WINDOW_NONE};
}

// A property's bytes, up to `limit`; empty when it is not there.
std::vector<std::uint8_t> PropertyBytes(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property,
                                        xcb_atom_t type, std::uint32_t limit) {
  const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
      connection, xcb_get_property(connection, 0, window, property, type, 0, limit / 4), nullptr));
  if (!reply || reply->format != 8) return {};
  const auto* data = static_cast<const std::uint8_t*>(xcb_get_property_value(reply.get()));
  return std::vector<std::uint8_t>(data, data + xcb_get_property_value_length(reply.get()));
}

// The screen's root; none when the display cannot be reached.
xcb_window_t RootOf(xcb_connection_t* connection, int screen) {
  if (xcb_connection_has_error(connection) != 0) return XCB_WINDOW_NONE;
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
  for (int i = 0; i < screen && screens.rem > 0; ++i) xcb_screen_next(&screens);
  return screens.rem > 0 ? screens.data->root : xcb_window_t{XCB_WINDOW_NONE};
}

// What programs use with no settings daemon, as libXcursor finds it: the
// environment first, then the resources as RESOURCE_MANAGER holds them now.
// One of the Moon's own is never taken for the user's.
CursorSettings CursorWithoutDaemon(const std::string& resources) {
  CursorSettings found;
  const char* theme = std::getenv("XCURSOR_THEME");
  if (theme != nullptr && IsThemeName(theme) && !IsMoonTheme(theme)) found.theme = theme;
  if (const int size = EnvCursorSize(); size > 0) found.size = size;
  if (!resources.empty() && (!found.theme || !found.size)) {
    XrmInitialize();
    const XrmDatabase database = XrmGetStringDatabase(resources.c_str());
    char* type = nullptr;
    XrmValue value{};
    if (!found.theme && XrmGetResource(database, "Xcursor.theme", "Xcursor.Theme", &type, &value) &&
        value.addr != nullptr && IsThemeName(value.addr) && !IsMoonTheme(value.addr)) {
      found.theme = value.addr;
    }
    if (!found.size && XrmGetResource(database, "Xcursor.size", "Xcursor.Size", &type, &value) &&
        value.addr != nullptr) {
      const int size = std::atoi(value.addr);
      if (size > 0 && size <= 512) found.size = size;
    }
    if (database != nullptr) XrmDestroyDatabase(database);
  }
  if (!found.theme) found.theme = "default";
  return found;
}

class XSettingsBackend final : public ThemeBackend {
 public:
  XSettingsBackend(UniqueConnection connection, xcb_window_t root, int screen)
      : connection_(std::move(connection)), root_(root) {
    xcb_connection_t* c = connection_.get();
    resourcesRoot_ = RootOf(c, 0);  // RESOURCE_MANAGER lives on the first screen's
    selection_ = Intern(c, "_XSETTINGS_S" + std::to_string(screen));
    settings_ = Intern(c, "_XSETTINGS_SETTINGS");
    manager_ = Intern(c, "MANAGER");
    resources_ = Intern(c, "RESOURCE_MANAGER");
  }
  ~XSettingsBackend() override = default;
  XSettingsBackend(const XSettingsBackend&) = delete;
  XSettingsBackend& operator=(const XSettingsBackend&) = delete;

  bool Read(ThemeReading& reading, std::string& why) override {
    reading = {};
    if (!Alive(why)) return false;
    TakeEvents();
    xcb_connection_t* c = connection_.get();
    const xcb_window_t owner = OwnerOf(c, selection_);
    if (owner != XCB_WINDOW_NONE && owner == window_) {
      reading.setting = ThemeSetting::Of(published_.theme.value_or(""));
      reading.inForce = published_.theme.value_or("");
      reading.size = published_.size.value_or(0);
      return Alive(why);
    }
    // Not ours: the program publishes nothing. Taken from us with the news
    // still on its way: taken all the same.
    if (window_ != XCB_WINDOW_NONE) {
      Drop();
      lost_ = true;
    }
    const CursorSettings without = Fallback();
    reading.setting = ThemeSetting::Unset();
    reading.inForce = *without.theme;
    reading.size = without.size.value_or(0);
    if (owner != XCB_WINDOW_NONE) {
      // A daemon's: the programs follow it.
      const std::optional<CursorSettings> theirs =
          ParseXSettingsCursor(PropertyBytes(c, owner, settings_, settings_, 1U << 16));
      if (theirs && theirs->theme) reading.inForce = *theirs->theme;
      if (theirs && theirs->size) reading.size = *theirs->size;
    } else {
      // Programs keep what the last owner published: nobody can tell.
      reading.shownKnown = false;
    }
    return Alive(why);
  }

  bool Show(const std::string& theme, int size, std::string& why) override {
    if (!Alive(why)) return false;
    TakeEvents();
    CursorSettings settings;
    settings.theme = theme;
    if (size > 0) settings.size = size;
    if (window_ == XCB_WINDOW_NONE && !Acquire(why)) return false;
    Publish(settings);
    return Alive(why);
  }

  // The program's own publishing ends whatever the setting: the user's
  // XSETTINGS, where there are any, are a daemon's.
  bool PutBack(const ThemeSetting&, int, std::string& why) override {
    if (!Alive(why)) return false;
    TakeEvents();
    const bool owned = window_ != XCB_WINDOW_NONE;
    // After a crash, clients may hold the Moon of the copy that died; a
    // daemon's values have replaced it where one runs meanwhile.
    if (!owned && (lost_ || OwnerOf(connection_.get(), selection_) != XCB_WINDOW_NONE)) return true;
    if (!owned && !Acquire(why)) return false;
    Publish(Fallback());
    xcb_flush(connection_.get());
    Pause(kSettleMs);
    TakeEvents();
    // Gone with the window; a daemon that took it meanwhile keeps it.
    if (window_ != XCB_WINDOW_NONE) {
      xcb_destroy_window(connection_.get(), window_);
      window_ = XCB_WINDOW_NONE;
    }
    Sync();
    return Alive(why);
  }

  int WatchedFd() const override { return xcb_get_file_descriptor(connection_.get()); }

  bool TakeEvents() override {
    bool changed = false;
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_.get())) {
      const Reply<xcb_generic_event_t> owned(event);
      if ((event->response_type & 0x7F) != XCB_SELECTION_CLEAR) continue;
      const auto* clear = reinterpret_cast<const xcb_selection_clear_event_t*>(event);
      if (clear->selection != selection_ || clear->owner != window_ || window_ == XCB_WINDOW_NONE) continue;
      // Another manager took over: it is left to it, and never taken back.
      Drop();
      lost_ = true;
      changed = true;
    }
    return changed;
  }

 private:
  bool Alive(std::string& why) const {
    if (xcb_connection_has_error(connection_.get()) == 0) return true;
    why = "the connection to the X server is gone";
    return false;
  }

  void Sync() {
    const Reply<xcb_get_input_focus_reply_t> reply(
        xcb_get_input_focus_reply(connection_.get(), xcb_get_input_focus(connection_.get()), nullptr));
  }

  CursorSettings Fallback() {
    const std::vector<std::uint8_t> text =
        PropertyBytes(connection_.get(), resourcesRoot_, resources_, XCB_ATOM_STRING, 1U << 20);
    return CursorWithoutDaemon(std::string(text.begin(), text.end()));
  }

  // A server time for the selection, as the conventions ask of a manager:
  // that of a change to the window's own property.
  bool ServerTime(xcb_timestamp_t& time) {
    xcb_connection_t* c = connection_.get();
    xcb_change_property(c, XCB_PROP_MODE_APPEND, window_, settings_, settings_, 8, 0, nullptr);
    xcb_flush(c);
    const std::int64_t deadline = MonotonicMs() + kDesktopTimeoutMs;
    for (;;) {
      while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
        const Reply<xcb_generic_event_t> owned(event);
        if ((event->response_type & 0x7F) != XCB_PROPERTY_NOTIFY) continue;
        const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        if (notify->window == window_) {
          time = notify->time;
          return true;
        }
      }
      const std::int64_t left = deadline - MonotonicMs();
      if (left <= 0 || xcb_connection_has_error(c) != 0) return false;
      pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
      poll(&fd, 1, static_cast<int>(left));
    }
  }

  // Takes the selection where nobody has it; false, with why, where someone
  // does (a daemon that started after the program) or it cannot be had.
  bool Acquire(std::string& why) {
    if (lost_) {
      why = "a settings daemon took over the screen's XSETTINGS; its own setting is left to it";
      return false;
    }
    xcb_connection_t* c = connection_.get();
    window_ = xcb_generate_id(c);
    const std::uint32_t values[] = {1, XCB_EVENT_MASK_PROPERTY_CHANGE};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window_, root_, -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
    xcb_timestamp_t time = XCB_CURRENT_TIME;
    if (!ServerTime(time)) {
      Drop();
      why = "the X server gives no time for the XSETTINGS selection";
      return false;
    }
    // Nobody may take it between the look and the claim.
    xcb_grab_server(c);
    const bool free = OwnerOf(c, selection_) == XCB_WINDOW_NONE;
    if (free) xcb_set_selection_owner(c, window_, selection_, time);
    xcb_ungrab_server(c);
    if (!free || OwnerOf(c, selection_) != window_) {
      Drop();
      why = free ? "the screen's XSETTINGS selection cannot be had"
                 : "a settings daemon has started; its own setting is left to it";
      return false;
    }
    time_ = time;
    announced_ = false;
    return true;
  }

  void Drop() {
    xcb_destroy_window(connection_.get(), window_);
    xcb_flush(connection_.get());
    window_ = XCB_WINDOW_NONE;
  }

  // The property first, then the announcement: a client that hears of the
  // new owner reads its settings at once.
  void Publish(CursorSettings settings) {
    xcb_connection_t* c = connection_.get();
    settings.serial = ++serial_;
    const std::vector<std::uint8_t> bytes = EncodeXSettingsCursor(settings);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window_, settings_, settings_, 8,
                        static_cast<std::uint32_t>(bytes.size()), bytes.data());
    if (!announced_) {
      xcb_client_message_event_t message{};
      message.response_type = XCB_CLIENT_MESSAGE;
      message.format = 32;
      message.window = root_;
      message.type = manager_;
      message.data.data32[0] = time_;
      message.data.data32[1] = selection_;
      message.data.data32[2] = window_;
      xcb_send_event(c, 0, root_, XCB_EVENT_MASK_STRUCTURE_NOTIFY, reinterpret_cast<const char*>(&message));
      announced_ = true;
    }
    xcb_flush(c);
    published_ = settings;
  }

  UniqueConnection connection_;
  xcb_window_t root_ = XCB_WINDOW_NONE;
  xcb_window_t resourcesRoot_ = XCB_WINDOW_NONE;
  xcb_atom_t selection_ = XCB_ATOM_NONE;
  xcb_atom_t settings_ = XCB_ATOM_NONE;
  xcb_atom_t manager_ = XCB_ATOM_NONE;
  xcb_atom_t resources_ = XCB_ATOM_NONE;
  xcb_window_t window_ = XCB_WINDOW_NONE;  // the owner while the program has the selection
  xcb_timestamp_t time_ = XCB_CURRENT_TIME;
  std::uint32_t serial_ = 0;
  CursorSettings published_;
  bool announced_ = false;
  bool lost_ = false;  // a daemon took it
};

}  // namespace

std::unique_ptr<ThemeBackend> MakeXSettingsBackend(std::string& why) {
  int screen = 0;
  UniqueConnection connection(xcb_connect(nullptr, &screen));
  const xcb_window_t root = RootOf(connection.get(), screen);
  if (root == XCB_WINDOW_NONE) {
    why = "no X display for XSETTINGS";
    return nullptr;
  }
  return std::make_unique<XSettingsBackend>(std::move(connection), root, screen);
}

bool X11WithoutSettingsDaemon() {
  int screen = 0;
  const UniqueConnection connection(xcb_connect(nullptr, &screen));
  if (RootOf(connection.get(), screen) == XCB_WINDOW_NONE) return false;
  const xcb_atom_t selection = Intern(connection.get(), "_XSETTINGS_S" + std::to_string(screen));
  return selection != XCB_ATOM_NONE && OwnerOf(connection.get(), selection) == XCB_WINDOW_NONE &&
         xcb_connection_has_error(connection.get()) == 0;
}

}  // namespace quillomere::linux_shell
