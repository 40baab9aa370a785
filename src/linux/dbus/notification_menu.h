#pragma once

#include <systemd/sd-bus.h>

#include <cstdint>
#include <functional>
#include <string>

#include "linux/dbus/desktop_notification.h"
#include "linux/dbus/sd_bus_handles.h"
#include "linux/dbus/tray_menu.h"

// The tray menu's two commands as a desktop notification with actions, for
// tray hosts that call the item's ContextMenu instead of opening the
// exported menu (swaybar). A click on an action comes back as the
// notification server's ActionInvoked signal for our notification's id.
// A server without actions gets the commands' words instead.

namespace quillomere::linux_shell {

class NotificationMenu {
 public:
  using ActionHandler = std::function<void(MenuAction)>;
  // `own` keeps the notification's id, to be closed at the end.
  NotificationMenu(sd_bus* bus, ActionHandler onAction, TipLanguage language, OwnNotifications& own);
  NotificationMenu(const NotificationMenu&) = delete;
  NotificationMenu& operator=(const NotificationMenu&) = delete;

  // Listens for the server's ActionInvoked signals.
  bool Watch();
  // Shows the phase lines with 終了 and バージョン as actions.
  void Show(const std::string& body);

 private:
  static int OnNotified(sd_bus_message* reply, void* self, sd_bus_error*);
  static int OnActionInvoked(sd_bus_message* signal, void* self, sd_bus_error*);

  sd_bus* bus_;
  ActionHandler onAction_;
  TipLanguage language_;
  OwnNotifications& own_;
  UniqueSlot match_;
  UniqueSlot pending_;
  std::uint32_t shown_ = 0;  // the id of our latest notification; 0 for none
};

}  // namespace quillomere::linux_shell
