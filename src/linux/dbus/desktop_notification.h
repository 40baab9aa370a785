#pragma once

#include <systemd/sd-bus.h>

#include <cstdint>
#include <set>
#include <string>

#include "linux/dbus/sd_bus_handles.h"

// Desktop notifications (org.freedesktop.Notifications), sent without
// waiting: the program's loop goes on while the notification server answers.
// The program's own notifications are closed when it ends, so that none of
// them (a resident menu among them) stays on screen after 終了.

namespace quillomere::linux_shell {

class OwnNotifications {
 public:
  explicit OwnNotifications(sd_bus* bus);
  ~OwnNotifications();
  OwnNotifications(const OwnNotifications&) = delete;
  OwnNotifications& operator=(const OwnNotifications&) = delete;

  // Listens for the server's closings and asks what it can show.
  void Watch();
  // A notification that the server's own timeout ends.
  void Show(const std::string& summary, const std::string& body);
  // A notification the program opened another way (the menu's), to close too.
  void Keep(std::uint32_t id);
  void Forget(std::uint32_t id) { open_.erase(id); }
  // Whether the server shows actions: true until it says otherwise.
  bool actions() const { return actions_; }
  // Closes every one still open; the calls are on their way when it returns.
  void CloseAll();

 private:
  static int OnNotified(sd_bus_message* reply, void* self, sd_bus_error*);
  static int OnClosed(sd_bus_message* signal, void* self, sd_bus_error*);
  static int OnCapabilities(sd_bus_message* reply, void* self, sd_bus_error*);

  sd_bus* bus_;
  UniqueSlot closedMatch_;
  UniqueSlot capabilitiesCall_;
  std::set<std::uint32_t> open_;
  bool actions_ = true;
};

// Whether a server's capabilities include its "actions".
bool HasActions(const std::set<std::string>& capabilities);

}  // namespace quillomere::linux_shell
