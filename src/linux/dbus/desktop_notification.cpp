/*
 * Sends desktop notifications over D-Bus without waiting for answers, and remembers the ids the
 * server returns so that those still open can be closed at exit. Replies and signals reach static
 * callbacks, which get the object back through the user data pointer. Ids enter the open set
 * through Keep, leave through Forget, and CloseAll empties it.
 */
#include "linux/dbus/desktop_notification.h"

#include <cstring>
#include <iostream>

#include "product.h"

namespace quillomere::linux_shell {

namespace {

constexpr char kService[] = "org.freedesktop.Notifications";
constexpr char kPath[] = "/org/freedesktop/Notifications";
constexpr char kClosedMatch[] =
    "type='signal',interface='org.freedesktop.Notifications',member='NotificationClosed',"
    "path='/org/freedesktop/Notifications'";
constexpr int kDefaultExpiry = -1;  // the server's own timeout
// A server that never says its notifications closed (expired ones among
// them) cannot make the list grow without end.
constexpr std::size_t kMostKept = 64;

}  // namespace

bool HasActions(const std::set<std::string>& capabilities) { return capabilities.count("actions") != 0; }

OwnNotifications::OwnNotifications(sd_bus* bus) : bus_(bus) {}

// Sends nothing to the server: CloseAll has to run before this.
OwnNotifications::~OwnNotifications() = default;

void OwnNotifications::Watch() {
  sd_bus_slot* slot = nullptr;
  if (const int r = sd_bus_add_match(bus_, &slot, kClosedMatch, OnClosed, this); r < 0) {
    std::cerr << "quillomere: cannot listen for closed notifications: " << std::strerror(-r) << '\n';
  } else {
    closedMatch_.reset(slot);
  }
  slot = nullptr;
  // No server yet is no answer: actions are offered, as most servers show them.
  if (sd_bus_call_method_async(bus_, &slot, kService, kPath, kService, "GetCapabilities", OnCapabilities, this,
                               "") >= 0) {
    capabilitiesCall_.reset(slot);
  }
}

int OwnNotifications::OnCapabilities(sd_bus_message* reply, void* self, sd_bus_error*) {
  auto& own = *static_cast<OwnNotifications*>(self);
  own.capabilitiesCall_.reset();
  // An error reply leaves actions_ as it was, so a server that cannot answer still counts as
  // showing actions.
  if (sd_bus_message_get_error(reply) != nullptr) return 0;
  std::set<std::string> capabilities;
  if (sd_bus_message_enter_container(reply, SD_BUS_TYPE_ARRAY, "s") < 0) return 0;
  const char* capability = nullptr;
  while (sd_bus_message_read(reply, "s", &capability) > 0) capabilities.insert(capability);
  own.actions_ = HasActions(capabilities);
  return 0;
}

// The id 0 replaces nothing, so this asks for a new notification; the two later zeros are the
// lengths of an empty action list and an empty hint map.
void OwnNotifications::Show(const std::string& summary, const std::string& body) {
  // Floating: sd-bus keeps the pending call until the reply comes.
  const int r = sd_bus_call_method_async(bus_, nullptr, kService, kPath, kService, "Notify", OnNotified, this,
                                         "susssasa{sv}i", kProductName, 0U, "", summary.c_str(), body.c_str(), 0, 0,
                                         kDefaultExpiry);
  if (r < 0) std::cerr << "quillomere: cannot send a notification: " << std::strerror(-r) << '\n';
}

int OwnNotifications::OnNotified(sd_bus_message* reply, void* self, sd_bus_error*) {
  if (const sd_bus_error* error = sd_bus_message_get_error(reply); error != nullptr) {
    std::cerr << "quillomere: the desktop did not show the notification ("
              << (error->message ? error->message : error->name) << ")\n";
    return 0;
  }
  std::uint32_t id = 0;
  if (sd_bus_message_read(reply, "u", &id) >= 0) static_cast<OwnNotifications*>(self)->Keep(id);
  return 0;
}

// Zero is never a valid id. At the limit the smallest id gives way: with 1 to 64 held, Keep(65)
// drops 1, which CloseAll then leaves alone.
void OwnNotifications::Keep(std::uint32_t id) {
  if (id == 0) return;
  if (open_.size() >= kMostKept) open_.erase(open_.begin());
  open_.insert(id);
}

// The signal may concern another program's notification; erasing an id that is not in the set does
// nothing.
int OwnNotifications::OnClosed(sd_bus_message* signal, void* self, sd_bus_error*) {
  std::uint32_t id = 0;
  std::uint32_t reason = 0;
  if (sd_bus_message_read(signal, "uu", &id, &reason) >= 0) static_cast<OwnNotifications*>(self)->Forget(id);
  return 0;
}

void OwnNotifications::CloseAll() {
  for (const std::uint32_t id : open_) {
    sd_bus_message* call = nullptr;
    int r = sd_bus_message_new_method_call(bus_, &call, kService, kPath, kService, "CloseNotification");
    // Drops our reference at the end of each pass. After a failed step the rest are skipped, and
    // the loop goes on to the next id.
    const UniqueMessage owned(call);
    if (r >= 0) r = sd_bus_message_append(call, "u", id);
    // No answer awaited: the program is on its way out.
    if (r >= 0) r = sd_bus_message_set_expect_reply(call, 0);
    if (r >= 0) r = sd_bus_send(bus_, call, nullptr);
    if (r < 0) std::cerr << "quillomere: cannot close a notification: " << std::strerror(-r) << '\n';
  }
  open_.clear();
  // Sending may only queue the messages; the flush blocks until they are written out, so the
  // program can end right after.
  sd_bus_flush(bus_);
}

}  // namespace quillomere::linux_shell
