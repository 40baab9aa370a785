/*
 * Offers the program's menu as a desktop notification whose actions stand for menu commands. Show
 * sends it, the id in the reply is stored in shown_, and a later ActionInvoked signal counts only
 * if it carries that id. The shared OwnNotifications gets the same id to close at exit, and tells
 * Show whether the server shows actions.
 */
#include "linux/dbus/notification_menu.h"

#include <cstring>
#include <iostream>
#include <utility>

#include "product.h"

namespace quillomere::linux_shell {

namespace {

constexpr char kActionMatch[] =
    "type='signal',interface='org.freedesktop.Notifications',member='ActionInvoked',"
    "path='/org/freedesktop/Notifications'";

}  // namespace

NotificationMenu::NotificationMenu(sd_bus* bus, ActionHandler onAction, TipLanguage language, OwnNotifications& own)
    : bus_(bus), onAction_(std::move(onAction)), language_(language), own_(own) {}

// Without this match no choice made in the notification reaches onAction_.
bool NotificationMenu::Watch() {
  sd_bus_slot* slot = nullptr;
  const int r = sd_bus_add_match(bus_, &slot, kActionMatch, OnActionInvoked, this);
  if (r < 0) {
    std::cerr << "quillomere: cannot listen for notification actions: " << std::strerror(-r) << '\n';
    return false;
  }
  match_.reset(slot);
  return true;
}

void NotificationMenu::Show(const std::string& body) {
  sd_bus_message* call = nullptr;
  // The arguments must be appended in the order of Notify's signature: susss, as, a{sv}, i. Once r
  // is negative the remaining steps are skipped.
  int r = sd_bus_message_new_method_call(bus_, &call, "org.freedesktop.Notifications",
                                         "/org/freedesktop/Notifications", "org.freedesktop.Notifications",
                                         "Notify");
  const UniqueMessage owned(call);
  // The id of the one before: the server replaces it rather than stacking.
  const bool actions = own_.actions();
  const std::string text = actions ? body : MenuWithoutActions(body, language_);
  if (r >= 0) r = sd_bus_message_append(call, "susss", kProductName, shown_, "", kProductName, text.c_str());
  if (r >= 0 && actions) {
    // The 4 counts strings, not actions: a key and a label for each of two.
    r = sd_bus_message_append(call, "as", 4, kEndActionKey, EndLabel(language_), kVersionActionKey,
                              VersionLabel(language_));
  } else if (r >= 0) {
    r = sd_bus_message_append(call, "as", 0);
  }
  // Resident: it stays while the user reads, as a menu would; without
  // actions there is nothing to choose, and it goes as others do.
  if (r >= 0 && actions) r = sd_bus_message_append(call, "a{sv}", 1, "resident", "b", 1);
  if (r >= 0 && !actions) r = sd_bus_message_append(call, "a{sv}", 0);
  // 0 means the notification never expires; -1 leaves the time to the server.
  if (r >= 0) r = sd_bus_message_append(call, "i", actions ? 0 : -1);
  sd_bus_slot* slot = nullptr;
  if (r >= 0) r = sd_bus_call_async(bus_, &slot, call, OnNotified, this, 0);
  if (r < 0) {
    std::cerr << "quillomere: cannot show the menu as a notification: " << std::strerror(-r) << '\n';
    return;
  }
  // Holding the slot keeps the reply callback in place; releasing it would cancel the call.
  pending_.reset(slot);
}

int NotificationMenu::OnNotified(sd_bus_message* reply, void* self, sd_bus_error*) {
  auto& menu = *static_cast<NotificationMenu*>(self);
  menu.pending_.reset();
  // On an error shown_ keeps its value, so the next Show names the same id again.
  if (const sd_bus_error* error = sd_bus_message_get_error(reply); error != nullptr) {
    std::cerr << "quillomere: the desktop did not show the menu as a notification ("
              << (error->message ? error->message : error->name) << ")\n";
    return 0;
  }
  std::uint32_t id = 0;
  if (sd_bus_message_read(reply, "u", &id) >= 0) {
    menu.shown_ = id;
    menu.own_.Keep(id);
  }
  return 0;
}

// Zero names no notification, so it is refused even if shown_ is zero too. The key points into the
// message and is valid only during this callback.
int NotificationMenu::OnActionInvoked(sd_bus_message* signal, void* self, sd_bus_error*) {
  auto& menu = *static_cast<NotificationMenu*>(self);
  std::uint32_t id = 0;
  const char* key = nullptr;
  if (sd_bus_message_read(signal, "us", &id, &key) < 0) return 0;
  // Other programs' notifications have actions too.
  if (id == 0 || id != menu.shown_) return 0;
  const MenuAction action = ActionOfNotificationKey(key);
  if (action != MenuAction::kNone) menu.onAction_(action);
  return 0;
}

}  // namespace quillomere::linux_shell
