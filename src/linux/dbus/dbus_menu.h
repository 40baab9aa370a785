#pragma once

#include <systemd/sd-bus.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "linux/dbus/sd_bus_handles.h"
#include "linux/dbus/tray_menu.h"

// The tray menu as a com.canonical.dbusmenu object, which tray hosts read
// and draw themselves. Hosts built on libdbusmenu use the group calls
// (AboutToShowGroup, EventGroup) as well as the single ones; both are here.

namespace quillomere::linux_shell {

inline constexpr char kMenuObjectPath[] = "/MenuBar";

class DbusMenu {
 public:
  using ActionHandler = std::function<void(MenuAction)>;

  // The command items in `language`, for the program's run.
  DbusMenu(sd_bus* bus, ActionHandler onAction, TipLanguage language);
  DbusMenu(const DbusMenu&) = delete;
  DbusMenu& operator=(const DbusMenu&) = delete;

  // Puts the object on the bus; false (logged) when sd-bus refuses.
  bool Publish();

  // Changes the phase lines and tells the hosts (the session says when).
  void SetPhaseLines(const std::string& phaseLine, const std::string& eventsLine);

 private:
  static int GetLayout(sd_bus_message* call, void* self, sd_bus_error* error);
  static int GetGroupProperties(sd_bus_message* call, void* self, sd_bus_error* error);
  static int GetProperty(sd_bus_message* call, void* self, sd_bus_error* error);
  static int Event(sd_bus_message* call, void* self, sd_bus_error* error);
  static int EventGroup(sd_bus_message* call, void* self, sd_bus_error* error);
  static int AboutToShow(sd_bus_message* call, void* self, sd_bus_error* error);
  static int AboutToShowGroup(sd_bus_message* call, void* self, sd_bus_error* error);
  static int GetVersion(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*,
                        sd_bus_error*);
  static int GetTextDirection(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*,
                              sd_bus_error*);
  static int GetStatus(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*);
  static int GetIconThemePath(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*,
                              sd_bus_error*);
  static const sd_bus_vtable kVtable[];

  const TrayMenuItem* Find(std::int32_t id) const;

  sd_bus* bus_;
  ActionHandler onAction_;
  TipLanguage language_;
  std::vector<TrayMenuItem> items_;
  std::uint32_t revision_ = 1;
  UniqueSlot slot_;
};

}  // namespace quillomere::linux_shell
