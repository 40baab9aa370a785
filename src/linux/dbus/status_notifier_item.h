#pragma once

#include <systemd/sd-bus.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "linux/dbus/sd_bus_handles.h"
#include "linux/x11/reapply_limit.h"
#include "session/failure_log.h"

// The tray icon as a StatusNotifierItem: the object the tray host reads
// (icon, title, tip, where the menu is) and its registration with the
// session's StatusNotifierWatcher. Without a watcher the program goes on and
// registers when one appears.

namespace quillomere::linux_shell {

// One image of IconPixmap: ARGB32, each pixel four bytes in network order
// (alpha, red, green, blue), rows from the top.
struct IconPixmap {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::vector<std::uint8_t> argb;
};

// The item's own calls, which hosts that do not open the exported menu make
// instead (swaybar): a right click, a left click, a middle click.
enum class ItemClick { kContextMenu, kActivate, kSecondaryActivate };

class StatusNotifierItem {
 public:
  // `trayWithoutWatcher` names, when there is one, a tray on the display
  // that cannot show such items (an XEmbed tray), for the line that says
  // where the icon goes instead.
  StatusNotifierItem(sd_bus* bus, std::vector<IconPixmap> icon, FailureLog& failures,
                     std::function<std::string()> trayWithoutWatcher = nullptr,
                     std::function<void(ItemClick)> onClick = nullptr);
  StatusNotifierItem(const StatusNotifierItem&) = delete;
  StatusNotifierItem& operator=(const StatusNotifierItem&) = delete;

  // Publishes the object, watches for the watcher and registers.
  bool Publish();

  // The phase for the title and the tip, the next full and new Moon for the
  // tip; hosts hear of the change (the session says when there is one).
  void SetTip(const std::string& phaseLine, const std::string& eventsLine);

  // Whether a watcher shows the icon: asked (no answer yet), taken, or
  // none (refused, never asked, or the watcher went away).
  enum class Home { kAsking, kWatcher, kNone };
  Home home() const { return home_; }

  // A watcher that drops the icon while it runs (swaybar forgets an item
  // whenever a bus name that is a prefix of ours leaves) gets it again: at
  // once the first time, then at most once per gap, a bounded number of
  // times until a new watcher starts. Milliseconds until a waiting
  // registration is due (-1: none), and the registration when it is.
  int RegisterAgainInMs(std::int64_t nowMs) const;
  void RegisterAgainIfDue(std::int64_t nowMs);

 private:
  void Register();
  static int OnRegistered(sd_bus_message* reply, void* self, sd_bus_error* error);
  static int OnWatcherOwnerChanged(sd_bus_message* signal, void* self, sd_bus_error* error);
  static int OnItemUnregistered(sd_bus_message* signal, void* self, sd_bus_error* error);
  static int GetString(sd_bus*, const char*, const char*, const char* property, sd_bus_message* reply, void* self,
                       sd_bus_error*);
  static int GetIconPixmap(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void* self,
                           sd_bus_error*);
  static int GetToolTip(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void* self,
                        sd_bus_error*);
  static int GetItemIsMenu(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*,
                           sd_bus_error*);
  static int GetWindowId(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*,
                         sd_bus_error*);
  static int GetMenu(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*);
  static int Ignore(sd_bus_message* call, void*, sd_bus_error*);
  static int OnContextMenu(sd_bus_message* call, void* self, sd_bus_error*);
  static int OnActivate(sd_bus_message* call, void* self, sd_bus_error*);
  static int OnSecondaryActivate(sd_bus_message* call, void* self, sd_bus_error*);
  int Click(sd_bus_message* call, ItemClick click);
  static const sd_bus_vtable kVtable[];

  std::string Title() const;

  sd_bus* bus_;
  std::vector<IconPixmap> icon_;
  std::string phaseLine_;
  std::string eventsLine_;
  UniqueSlot object_;
  UniqueSlot watcherMatch_;
  UniqueSlot unregisteredMatch_;
  UniqueSlot registerCall_;
  FailureLog& failures_;
  std::function<std::string()> trayWithoutWatcher_;
  std::function<void(ItemClick)> onClick_;
  Home home_ = Home::kNone;
  ReapplyLimit againLimit_;
  int againLeft_;  // registrations after a drop left until a new watcher starts
};

// Whether the item a watcher says it dropped is ours: our unique name,
// alone or followed by an object path; never a name that merely starts as
// ours does.
bool IsOurItem(std::string_view dropped, std::string_view uniqueName);

// ARGB32 in network order from premultiplied native ARGB pixels, as
// libXcursor hands them out: tray hosts want straight alpha.
std::vector<std::uint8_t> NetworkArgbFromPremultiplied(const std::uint32_t* pixels, std::size_t count);

}  // namespace quillomere::linux_shell
