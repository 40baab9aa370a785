/*
 * Ends the running copy from a second process over the user's session bus. It looks for the owner
 * of the bus name, sends that owner's menu a click on the end item, then polls until the name has
 * no owner. The name stands for the process throughout: the result is kEnded only once it is gone.
 */
#include "linux/dbus/quit_over_bus.h"

#include <systemd/sd-bus.h>

#include <chrono>
#include <cstring>
#include <iostream>
#include <thread>

#include "linux/dbus/bus_name.h"
#include "linux/dbus/dbus_menu.h"
#include "linux/dbus/sd_bus_handles.h"
#include "linux/dbus/tray_menu.h"

namespace quillomere::linux_shell {

namespace {

constexpr auto kQuitWait = std::chrono::seconds(10);

// Any failed call or unreadable reply counts as no owner, so a bus error reads the same as a copy
// that is gone.
bool NameHasOwner(sd_bus* bus) {
  sd_bus_error error = SD_BUS_ERROR_NULL;
  sd_bus_message* reply = nullptr;
  int has = 0;
  const int r = sd_bus_call_method(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                   "NameHasOwner", &error, &reply, "s", kBusName);
  const UniqueMessage owned(reply);
  sd_bus_error_free(&error);
  return r >= 0 && sd_bus_message_read(reply, "b", &has) >= 0 && has != 0;
}

}  // namespace

BusQuit AskRunningCopyToQuitOverBus() {
  sd_bus* raw = nullptr;
  if (sd_bus_open_user(&raw) < 0) return BusQuit::kNoneRunning;
  const UniqueBus bus(raw);
  if (!NameHasOwner(raw)) return BusQuit::kNoneRunning;
  sd_bus_error error = SD_BUS_ERROR_NULL;
  // The arguments are item id, event name, a variant holding the integer 0, and a timestamp of 0.
  const int r = sd_bus_call_method(raw, kBusName, kMenuObjectPath, "com.canonical.dbusmenu", "Event", &error,
                                   nullptr, "isvu", kEndItemId, "clicked", "i", 0, 0U);
  // The copy may end before it answers.
  if (r < 0 && NameHasOwner(raw)) {
    std::cerr << "quillomere: the running copy did not take the request to end ("
              << (error.message ? error.message : std::strerror(-r)) << ")\n";
    sd_bus_error_free(&error);
    return BusQuit::kFailed;
  }
  sd_bus_error_free(&error);
  // The steady clock keeps the wait at ten seconds even when the system time is changed.
  const auto deadline = std::chrono::steady_clock::now() + kQuitWait;
  while (NameHasOwner(raw)) {
    if (std::chrono::steady_clock::now() >= deadline) {
      std::cerr << "quillomere: the running copy did not end\n";
      return BusQuit::kFailed;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return BusQuit::kEnded;
}

}  // namespace quillomere::linux_shell
