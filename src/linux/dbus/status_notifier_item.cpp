/*
 * Puts the program's icon on the session bus as an object whose properties and methods a tray host
 * reads and calls, and keeps it registered with the StatusNotifierWatcher. Publish exports the
 * object and subscribes to the watcher's signals before Register asks; the reply and the signals
 * then come in as static callbacks that find the item through their self pointer. home_ holds how
 * the asking stands, and the shell's loop reads it to decide whether the XEmbed tray takes the
 * icon. SetTip stores the two lines from which the getters build title and tip.
 */
#include "linux/dbus/status_notifier_item.h"

#include <cstring>
#include <iostream>
#include <string_view>
#include <utility>

#include "linux/dbus/dbus_menu.h"
#include "linux/loop_descriptors.h"
#include "product.h"

namespace quillomere::linux_shell {

namespace {

// Register sends the bus name alone, so hosts look for the object at this conventional path; under
// another path they would not find it.
constexpr char kItemPath[] = "/StatusNotifierItem";
constexpr char kItemInterface[] = "org.kde.StatusNotifierItem";
constexpr char kWatcherName[] = "org.kde.StatusNotifierWatcher";
constexpr char kWatcherPath[] = "/StatusNotifierWatcher";
// arg0 makes the bus filter by name, so other programs coming and going do not wake the loop.
constexpr char kWatcherMatch[] =
    "type='signal',sender='org.freedesktop.DBus',interface='org.freedesktop.DBus',"
    "member='NameOwnerChanged',arg0='org.kde.StatusNotifierWatcher'";
// The watcher's word that it dropped an item, whichever item it was.
constexpr char kUnregisteredMatch[] =
    "type='signal',sender='org.kde.StatusNotifierWatcher',interface='org.kde.StatusNotifierWatcher',"
    "member='StatusNotifierItemUnregistered',path='/StatusNotifierWatcher'";
// A watcher that drops the icon again and again is not answered in a loop.
constexpr std::int64_t kAgainGapMs = 1000;
constexpr int kAgainTries = 5;
constexpr char kItemId[] = "quillomere";
// The failure log's key for "no watcher took the icon", told again once one did.
constexpr char kNoWatcher[] = "no StatusNotifierWatcher";

// Divides the alpha back out, rounded to the nearest by the added alpha / 2: channel 64 at alpha
// 128 gives (16320 + 64) / 128 = 128. A fully transparent pixel returns early, since the division
// would be by zero.
std::uint8_t Unpremultiply(std::uint32_t channel, std::uint32_t alpha) {
  if (alpha == 0) return 0;
  const std::uint32_t straight = (channel * 255U + alpha / 2U) / alpha;
  // A channel above its alpha is not valid premultiplied data and would wrap in the cast: 200 at
  // alpha 100 gives 510, held at 255.
  return static_cast<std::uint8_t>(straight > 255U ? 255U : straight);
}

}  // namespace

// Shifts instead of copying memory, so the byte order comes out the same on every host: 0x80400000
// becomes 80 80 00 00, the red 0x40 doubled at half alpha.
std::vector<std::uint8_t> NetworkArgbFromPremultiplied(const std::uint32_t* pixels, std::size_t count) {
  std::vector<std::uint8_t> out;
  out.reserve(count * 4);
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint32_t p = pixels[i];
    const std::uint32_t a = p >> 24;
    out.push_back(static_cast<std::uint8_t>(a));
    out.push_back(Unpremultiply(p >> 16 & 0xFFU, a));
    out.push_back(Unpremultiply(p >> 8 & 0xFFU, a));
    out.push_back(Unpremultiply(p & 0xFFU, a));
  }
  return out;
}

// Title and ToolTip lack the CONST flag because SetTip changes what they return; a property marked
// CONST may be cached by its readers for good. The handlers get the item that Publish passes as
// userdata.
const sd_bus_vtable StatusNotifierItem::kVtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_PROPERTY("Category", "s", StatusNotifierItem::GetString, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("Id", "s", StatusNotifierItem::GetString, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("Title", "s", StatusNotifierItem::GetString, 0, 0),
    SD_BUS_PROPERTY("Status", "s", StatusNotifierItem::GetString, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("IconName", "s", StatusNotifierItem::GetString, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("IconThemePath", "s", StatusNotifierItem::GetString, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("IconPixmap", "a(iiay)", StatusNotifierItem::GetIconPixmap, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("ToolTip", "(sa(iiay)ss)", StatusNotifierItem::GetToolTip, 0, 0),
    SD_BUS_PROPERTY("ItemIsMenu", "b", StatusNotifierItem::GetItemIsMenu, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("WindowId", "i", StatusNotifierItem::GetWindowId, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("Menu", "o", StatusNotifierItem::GetMenu, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    // Hosts that honour ItemIsMenu open the menu on every click; the others
    // call these, and get the same commands and lines another way.
    SD_BUS_METHOD("ContextMenu", "ii", "", StatusNotifierItem::OnContextMenu, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("Activate", "ii", "", StatusNotifierItem::OnActivate, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("SecondaryActivate", "ii", "", StatusNotifierItem::OnSecondaryActivate,
                  SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("Scroll", "is", "", StatusNotifierItem::Ignore, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_SIGNAL("NewTitle", "", 0),
    SD_BUS_SIGNAL("NewIcon", "", 0),
    SD_BUS_SIGNAL("NewToolTip", "", 0),
    SD_BUS_SIGNAL("NewStatus", "s", 0),
    SD_BUS_VTABLE_END,
};

// Sends nothing yet: the object, the matches and the registration wait for Publish. The bus and
// the failure log are borrowed and must outlive the item.
StatusNotifierItem::StatusNotifierItem(sd_bus* bus, std::vector<IconPixmap> icon, FailureLog& failures,
                                       std::function<std::string()> trayWithoutWatcher,
                                       std::function<void(ItemClick)> onClick)
    : bus_(bus),
      icon_(std::move(icon)),
      failures_(failures),
      trayWithoutWatcher_(std::move(trayWithoutWatcher)),
      onClick_(std::move(onClick)),
      againLimit_(kAgainGapMs),
      againLeft_(kAgainTries) {}

// Only a failure to export the object returns false. True does not mean that the icon shows: home_
// tells that once the watcher has answered.
bool StatusNotifierItem::Publish() {
  sd_bus_slot* slot = nullptr;
  int r = sd_bus_add_object_vtable(bus_, &slot, kItemPath, kItemInterface, kVtable, this);
  if (r < 0) {
    std::cerr << "quillomere: cannot publish the tray icon: " << std::strerror(-r) << '\n';
    return false;
  }
  object_.reset(slot);
  slot = nullptr;
  // Both matches come before Register, so that a watcher starting in between is not missed.
  // Without them the icon still registers once, hence a log line and no return.
  r = sd_bus_add_match(bus_, &slot, kWatcherMatch, OnWatcherOwnerChanged, this);
  if (r < 0) {
    std::cerr << "quillomere: cannot watch for a tray to appear: " << std::strerror(-r) << '\n';
  } else {
    watcherMatch_.reset(slot);
  }
  slot = nullptr;
  r = sd_bus_add_match(bus_, &slot, kUnregisteredMatch, OnItemUnregistered, this);
  if (r < 0) {
    std::cerr << "quillomere: cannot listen for a tray that drops the icon: " << std::strerror(-r) << '\n';
  } else {
    unregisteredMatch_.reset(slot);
  }
  Register();
  return true;
}

void StatusNotifierItem::SetTip(const std::string& phaseLine, const std::string& eventsLine) {
  phaseLine_ = phaseLine;
  eventsLine_ = eventsLine;
  // Before Publish there is no object to speak for; the stored lines are served when a host first
  // reads them.
  if (!object_) return;
  for (const char* signal : {"NewTitle", "NewToolTip"}) {
    // The signals carry no text: a host that hears one reads the property again, which is why the
    // lines are stored first.
    const int r = sd_bus_emit_signal(bus_, kItemPath, kItemInterface, signal, "");
    if (r < 0) std::cerr << "quillomere: cannot tell the tray of the new phase: " << std::strerror(-r) << '\n';
  }
}

std::string StatusNotifierItem::Title() const {
  // Both lines: hosts that show no tip (GNOME) may still show the title.
  if (phaseLine_.empty()) return kProductName;
  std::string title = std::string(kProductName) + ": " + phaseLine_;
  if (!eventsLine_.empty()) title += " / " + eventsLine_;
  return title;
}

// Asks without waiting, so a slow watcher does not hold up the loop; OnRegistered takes the
// answer. When the unique name cannot be had, the call is skipped and the same error branch ends
// in kNone.
void StatusNotifierItem::Register() {
  const char* unique = nullptr;
  int r = sd_bus_get_unique_name(bus_, &unique);
  sd_bus_slot* slot = nullptr;
  if (r >= 0) {
    r = sd_bus_call_method_async(bus_, &slot, kWatcherName, kWatcherPath, kWatcherName,
                                 "RegisterStatusNotifierItem", OnRegistered, this, "s", unique);
  }
  if (r < 0) {
    std::cerr << "quillomere: cannot register the tray icon: " << std::strerror(-r) << '\n';
    home_ = Home::kNone;
    return;
  }
  // Replacing the slot drops an earlier call still waiting, so its late reply cannot overwrite the
  // state of this one.
  registerCall_.reset(slot);
  home_ = Home::kAsking;
}

int StatusNotifierItem::OnRegistered(sd_bus_message* reply, void* self, sd_bus_error*) {
  auto& item = *static_cast<StatusNotifierItem*>(self);
  item.registerCall_.reset();
  // A missing watcher, a refusal and a timeout all arrive here as an error reply. kNone then lets
  // the shell's FollowTray open the XEmbed tray.
  if (const sd_bus_error* error = sd_bus_message_get_error(reply); error != nullptr) {
    item.home_ = Home::kNone;
    // An empty std::function throws when called, so it is tested first; an empty name counts as no
    // such tray.
    if (const std::string tray = item.trayWithoutWatcher_ ? item.trayWithoutWatcher_() : ""; !tray.empty()) {
      item.failures_.Report(kNoWatcher, "no StatusNotifierWatcher runs: the icon docks in the XEmbed tray here (" +
                                            tray + ")");
      return 0;
    }
    item.failures_.Report(kNoWatcher, std::string("no tray to show the icon in (") +
                                          (error->message ? error->message : error->name) +
                                          "); it appears when a tray starts");
    return 0;
  }
  item.home_ = Home::kWatcher;
  item.failures_.Forget(kNoWatcher);
  return 0;
}

// The signal carries the name, its old owner and its new one; an empty new owner means that the
// watcher left. A direct hand-over from one owner to the next registers again too.
int StatusNotifierItem::OnWatcherOwnerChanged(sd_bus_message* signal, void* self, sd_bus_error*) {
  const char* name = nullptr;
  const char* before = nullptr;
  const char* after = nullptr;
  if (sd_bus_message_read(signal, "sss", &name, &before, &after) < 0) return 0;
  if (std::string_view(name) != kWatcherName) return 0;
  auto& item = *static_cast<StatusNotifierItem*>(self);
  // A new watcher (a restarted panel) knows nothing of us.
  if (*after != '\0') {
    // The gap and the count belong to one watcher's run, so both start afresh here. A successful
    // registration alone does not refill the count, or a watcher that takes and drops in turn
    // would be answered without end.
    item.againLimit_ = ReapplyLimit(kAgainGapMs);
    item.againLeft_ = kAgainTries;
    item.Register();
  } else {
    item.home_ = Home::kNone;
  }
  return 0;
}

int StatusNotifierItem::OnItemUnregistered(sd_bus_message* signal, void* self, sd_bus_error*) {
  auto& item = *static_cast<StatusNotifierItem*>(self);
  const char* dropped = nullptr;
  const char* unique = nullptr;
  if (sd_bus_message_read(signal, "s", &dropped) < 0 || sd_bus_get_unique_name(item.bus_, &unique) < 0) return 0;
  // Drops of other programs' items arrive here as well. One of ours counts only while the icon is
  // held, so a repeated signal during a pending try does not use up another.
  if (!IsOurItem(dropped, unique) || item.home_ != Home::kWatcher) return 0;
  // With five tries, drops one to five are answered and the sixth gives up; kNone then frees the
  // icon for an XEmbed tray.
  if (item.againLeft_ <= 0) {
    item.home_ = Home::kNone;
    item.failures_.Report(kNoWatcher, "the tray dropped the icon again and again; it comes back when the tray "
                                      "restarts");
    return 0;
  }
  --item.againLeft_;
  // Still the watcher's while the next try waits: no other tray takes it meanwhile.
  item.home_ = Home::kAsking;
  // When the gap has not passed, Ask declines and the try waits: RegisterAgainInMs shortens the
  // loop's poll timeout and RegisterAgainIfDue sends it.
  if (item.againLimit_.Ask(MonotonicMs())) item.Register();
  return 0;
}

int StatusNotifierItem::RegisterAgainInMs(std::int64_t nowMs) const { return againLimit_.DueInMs(nowMs); }

// The loop calls this after each round of bus work, so it must cost nothing when no try is due.
void StatusNotifierItem::RegisterAgainIfDue(std::int64_t nowMs) {
  if (againLimit_.TakeDue(nowMs)) Register();
}

bool IsOurItem(std::string_view dropped, std::string_view uniqueName) {
  // Watchers name an item by its service, alone or with the object's path.
  if (uniqueName.empty() || dropped.substr(0, uniqueName.size()) != uniqueName) return false;
  // For our name ":1.4", both ":1.4" and ":1.4/StatusNotifierItem" match, while ":1.42" fails on
  // the "2". The index is in range because an equal length has already returned.
  return dropped.size() == uniqueName.size() || dropped[uniqueName.size()] == '/';
}

// Serves every "s" property of the table by name. One without a line here, such as IconName, goes
// out with value as it was initialised, so a new string property needs its own line.
int StatusNotifierItem::GetString(sd_bus*, const char*, const char*, const char* property, sd_bus_message* reply,
                                  void* self, sd_bus_error*) {
  const auto& item = *static_cast<const StatusNotifierItem*>(self);
  const std::string_view name = property;
  std::string value;
  if (name == "Category") value = "ApplicationStatus";
  if (name == "Id") value = kItemId;
  if (name == "Title") value = item.Title();
  if (name == "Status") value = "Active";
  return sd_bus_message_append(reply, "s", value.c_str());
}

// Each step runs only if the one before succeeded, and the first error ends the loop and goes back
// to sd-bus. With no images the host gets an empty array, still a valid reply.
int StatusNotifierItem::GetIconPixmap(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply,
                                      void* self, sd_bus_error*) {
  const auto& item = *static_cast<const StatusNotifierItem*>(self);
  int r = sd_bus_message_open_container(reply, SD_BUS_TYPE_ARRAY, "(iiay)");
  for (std::size_t i = 0; r >= 0 && i < item.icon_.size(); ++i) {
    const IconPixmap& image = item.icon_[i];
    r = sd_bus_message_open_container(reply, SD_BUS_TYPE_STRUCT, "iiay");
    if (r >= 0) r = sd_bus_message_append(reply, "ii", image.width, image.height);
    if (r >= 0) r = sd_bus_message_append_array(reply, 'y', image.argb.data(), image.argb.size());
    if (r >= 0) r = sd_bus_message_close_container(reply);
  }
  if (r < 0) return r;
  return sd_bus_message_close_container(reply);
}

int StatusNotifierItem::GetToolTip(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply,
                                   void* self, sd_bus_error*) {
  const auto& item = *static_cast<const StatusNotifierItem*>(self);
  // lxqt-panel shows the tip's title alone: the phase goes there, the next
  // Moons below it for the hosts that show the text too.
  const std::string title =
      item.phaseLine_.empty() ? std::string(kProductName) : std::string(kProductName) + ": " + item.phaseLine_;
  // The 0 is the element count of the image array, so no image arguments follow it; the title
  // comes straight after.
  return sd_bus_message_append(reply, "(sa(iiay)ss)", "", 0, title.c_str(), item.eventsLine_.c_str());
}

int StatusNotifierItem::GetItemIsMenu(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*,
                                      sd_bus_error*) {
  // sd-bus takes a "b" as an int, not as a C++ bool.
  return sd_bus_message_append(reply, "b", 1);
}

int StatusNotifierItem::GetWindowId(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*,
                                    sd_bus_error*) {
  return sd_bus_message_append(reply, "i", 0);
}

int StatusNotifierItem::GetMenu(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*,
                                sd_bus_error*) {
  // The shell publishes the menu before the item, so this path already answers when a host reads
  // it.
  return sd_bus_message_append(reply, "o", kMenuObjectPath);
}

// The empty reply matters: without it the caller would wait for its timeout or get an error.
int StatusNotifierItem::Ignore(sd_bus_message* call, void*, sd_bus_error*) {
  return sd_bus_reply_method_return(call, "");
}

int StatusNotifierItem::Click(sd_bus_message* call, ItemClick click) {
  // The reply first: what the click does may take a while or end us.
  const int r = sd_bus_reply_method_return(call, "");
  // The result was kept above, so nothing of the item is touched once the handler has run.
  if (onClick_) onClick_(click);
  return r;
}

// The click's screen position stays unread, here and in the two handlers below.
int StatusNotifierItem::OnContextMenu(sd_bus_message* call, void* self, sd_bus_error*) {
  return static_cast<StatusNotifierItem*>(self)->Click(call, ItemClick::kContextMenu);
}

int StatusNotifierItem::OnActivate(sd_bus_message* call, void* self, sd_bus_error*) {
  return static_cast<StatusNotifierItem*>(self)->Click(call, ItemClick::kActivate);
}

int StatusNotifierItem::OnSecondaryActivate(sd_bus_message* call, void* self, sd_bus_error*) {
  return static_cast<StatusNotifierItem*>(self)->Click(call, ItemClick::kSecondaryActivate);
}

}  // namespace quillomere::linux_shell
