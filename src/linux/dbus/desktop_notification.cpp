/*
 * Sends one Notify call to the notification server and returns without waiting. The reply arrives
 * later, while the bus is processed, and is only checked for an error to log.
 */
#include "linux/dbus/desktop_notification.h"

#include <cstring>
#include <iostream>

#include "product.h"

namespace quillomere::linux_shell {

namespace {

constexpr int kDefaultExpiry = -1;  // the server's own timeout

// A method error or a timeout comes in here as an error reply too; success needs no work.
int OnNotified(sd_bus_message* reply, void*, sd_bus_error*) {
  if (const sd_bus_error* error = sd_bus_message_get_error(reply); error != nullptr) {
    std::cerr << "quillomere: the desktop did not show the notification ("
              << (error->message ? error->message : error->name) << ")\n";
  }
  return 0;
}

}  // namespace

// The first two zeros are the element counts of the empty actions array and the empty hints
// dictionary.
void ShowNotification(sd_bus* bus, const std::string& summary, const std::string& body) {
  // Floating: sd-bus keeps the pending call until the reply comes.
  const int r = sd_bus_call_method_async(bus, nullptr, "org.freedesktop.Notifications",
                                         "/org/freedesktop/Notifications", "org.freedesktop.Notifications",
                                         "Notify", OnNotified, nullptr, "susssasa{sv}i", kProductName, 0U, "",
                                         summary.c_str(), body.c_str(), 0, 0, kDefaultExpiry);
  if (r < 0) std::cerr << "quillomere: cannot send a notification: " << std::strerror(-r) << '\n';
}

}  // namespace quillomere::linux_shell
