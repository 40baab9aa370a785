/*
 * Serves the tray menu on D-Bus and passes the user's clicks to the program. Once Publish has
 * registered the vtable, sd-bus calls the static handlers, and those that need the menu get it
 * back from the userdata pointer and answer from its current item list. SetPhaseLines replaces
 * that list and, after Publish, also signals the two new labels to the host. Replies are built
 * step by step in the order of the D-Bus signature; a negative result stops the building and is
 * returned to sd-bus. Click handlers send their reply before they run an action.
 */
#include "linux/dbus/dbus_menu.h"

#include <cstring>
#include <iostream>
#include <set>
#include <string_view>
#include <utility>

namespace quillomere::linux_shell {

namespace {

constexpr char kInterface[] = "com.canonical.dbusmenu";
constexpr char kUnknownItem[] = "com.canonical.dbusmenu.UnknownId";
constexpr std::uint32_t kProtocolVersion = 3;

// Writes a complete "ai". An empty vector still opens and closes the container, because the
// reply's signature needs the array even when it holds nothing.
int AppendIntArray(sd_bus_message* message, const std::vector<std::int32_t>& values) {
  int r = sd_bus_message_open_container(message, SD_BUS_TYPE_ARRAY, "i");
  for (std::size_t i = 0; r >= 0 && i < values.size(); ++i) r = sd_bus_message_append(message, "i", values[i]);
  if (r < 0) return r;
  return sd_bus_message_close_container(message);
}

// The property names a caller asked for; empty means all.
class PropertyFilter {
 public:
  // Reads an "as" argument.
  int Read(sd_bus_message* call) {
    // sd-bus reads arguments in order, so whatever stands before the list must have been read
    // already. The names are copied into the set, since the pointers read belong to the message.
    int r = sd_bus_message_enter_container(call, SD_BUS_TYPE_ARRAY, "s");
    if (r < 0) return r;
    const char* name = nullptr;
    while ((r = sd_bus_message_read_basic(call, SD_BUS_TYPE_STRING, &name)) > 0) names_.insert(name);
    // The loop ends on 0 at the end of the array and on a negative value for an error; only the
    // first may go on to leave the container.
    if (r < 0) return r;
    return sd_bus_message_exit_container(call);
  }
  bool Wants(std::string_view name) const { return names_.empty() || names_.count(std::string(name)) > 0; }

 private:
  std::set<std::string> names_;
};

// A property the caller did not ask for returns 0, which callers take as success, so a filtered
// item becomes an empty dictionary and not a failed reply.
int AppendString(sd_bus_message* reply, const PropertyFilter& filter, const char* name, const char* value) {
  if (!filter.Wants(name)) return 0;
  return sd_bus_message_append(reply, "{sv}", name, "s", value);
}

int AppendBool(sd_bus_message* reply, const PropertyFilter& filter, const char* name, bool value) {
  if (!filter.Wants(name)) return 0;
  // sd-bus reads a "b" from the variable arguments as an int, hence the cast.
  return sd_bus_message_append(reply, "{sv}", name, "b", static_cast<int>(value));
}

// One item's a{sv}: only what differs from dbusmenu's defaults (enabled,
// visible, type "standard").
int AppendItemProperties(sd_bus_message* reply, const TrayMenuItem& item, const PropertyFilter& filter) {
  int r = sd_bus_message_open_container(reply, SD_BUS_TYPE_ARRAY, "{sv}");
  if (r < 0) return r;
  // A separator sends its type and nothing else; its label and enabled state are left out.
  if (item.separator) {
    r = AppendString(reply, filter, "type", "separator");
  } else {
    r = AppendString(reply, filter, "label", item.label.c_str());
    if (r >= 0 && !item.enabled) r = AppendBool(reply, filter, "enabled", false);
  }
  if (r < 0) return r;
  return sd_bus_message_close_container(reply);
}

// The root is no entry of the item list, so its properties are written here. "children-display" is
// what tells a host that it has a submenu to fetch.
int AppendRootProperties(sd_bus_message* reply, const PropertyFilter& filter) {
  int r = sd_bus_message_open_container(reply, SD_BUS_TYPE_ARRAY, "{sv}");
  if (r < 0) return r;
  r = AppendString(reply, filter, "children-display", "submenu");
  if (r < 0) return r;
  return sd_bus_message_close_container(reply);
}

// (ia{sv}av) for an item without children.
int AppendLeaf(sd_bus_message* reply, const TrayMenuItem& item, const PropertyFilter& filter) {
  int r = sd_bus_message_open_container(reply, SD_BUS_TYPE_STRUCT, "ia{sv}av");
  if (r < 0) return r;
  r = sd_bus_message_append(reply, "i", item.id);
  if (r >= 0) r = AppendItemProperties(reply, item, filter);
  // The 0 is the element count of the children array: a leaf must still carry an empty "av" to
  // match the signature.
  if (r >= 0) r = sd_bus_message_append(reply, "av", 0);
  if (r < 0) return r;
  return sd_bus_message_close_container(reply);
}

}  // namespace

// sd-bus checks a call against the input signature here before it runs the handler, so a change to
// what a handler reads or appends must be made in these strings too. The table must outlive the
// registration, because sd-bus keeps a pointer to it. Properties marked CONST must not change
// while the object is published.
const sd_bus_vtable DbusMenu::kVtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("GetLayout", "iias", "u(ia{sv}av)", DbusMenu::GetLayout, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("GetGroupProperties", "aias", "a(ia{sv})", DbusMenu::GetGroupProperties,
                  SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("GetProperty", "is", "v", DbusMenu::GetProperty, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("Event", "isvu", "", DbusMenu::Event, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("EventGroup", "a(isvu)", "ai", DbusMenu::EventGroup, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("AboutToShow", "i", "b", DbusMenu::AboutToShow, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("AboutToShowGroup", "ai", "aiai", DbusMenu::AboutToShowGroup, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_PROPERTY("Version", "u", DbusMenu::GetVersion, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("TextDirection", "s", DbusMenu::GetTextDirection, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("Status", "s", DbusMenu::GetStatus, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("IconThemePath", "as", DbusMenu::GetIconThemePath, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_SIGNAL("ItemsPropertiesUpdated", "a(ia{sv})a(ias)", 0),
    SD_BUS_SIGNAL("LayoutUpdated", "ui", 0),
    SD_BUS_SIGNAL("ItemActivationRequested", "iu", 0),
    SD_BUS_VTABLE_END,
};

// The list is filled from the start, with empty phase lines, so a host that asks before the first
// SetPhaseLines still gets the items. The handlers call onAction without testing it, so it must be
// callable.
DbusMenu::DbusMenu(sd_bus* bus, ActionHandler onAction, TipLanguage language)
    : bus_(bus), onAction_(std::move(onAction)), language_(language), items_(TrayMenuItems("", "", language)) {}

bool DbusMenu::Publish() {
  sd_bus_slot* slot = nullptr;
  // `this` becomes the userdata that the handlers cast back, so the object must stay at its
  // address while it is registered.
  const int r = sd_bus_add_object_vtable(bus_, &slot, kMenuObjectPath, kInterface, kVtable, this);
  if (r < 0) {
    std::cerr << "quillomere: cannot publish the tray menu: " << std::strerror(-r) << '\n';
    return false;
  }
  slot_.reset(slot);
  return true;
}

void DbusMenu::SetPhaseLines(const std::string& phaseLine, const std::string& eventsLine) {
  // The list is replaced before anything is sent, so a later GetLayout shows the new lines even
  // when nothing is published yet or the signal fails.
  items_ = TrayMenuItems(phaseLine, eventsLine, language_);
  if (!slot_) return;
  sd_bus_message* raw = nullptr;
  int r = sd_bus_message_new_signal(bus_, &raw, kMenuObjectPath, kInterface, "ItemsPropertiesUpdated");
  // The wrapper takes the message before r is tested, so it has an owner on the failing paths as
  // well. From here each step runs only if the one before it succeeded.
  const UniqueMessage signal(raw);
  if (r >= 0) r = sd_bus_message_open_container(raw, SD_BUS_TYPE_ARRAY, "(ia{sv})");
  // The arguments follow the signature: the item's id, then 1 as the number of dictionary entries,
  // then the key, the variant's type and its value.
  if (r >= 0) r = sd_bus_message_append(raw, "(ia{sv})", kPhaseItemId, 1, "label", "s", phaseLine.c_str());
  if (r >= 0) r = sd_bus_message_append(raw, "(ia{sv})", kEventsItemId, 1, "label", "s", eventsLine.c_str());
  if (r >= 0) r = sd_bus_message_close_container(raw);
  // The signal's second array lists properties that went back to their defaults. There are none,
  // but the signature requires the array.
  if (r >= 0) r = sd_bus_message_append(raw, "a(ias)", 0);
  if (r >= 0) r = sd_bus_send(bus_, raw, nullptr);
  if (r < 0) std::cerr << "quillomere: cannot send the menu's new phase line: " << std::strerror(-r) << '\n';
}

// A linear search that gives null for an unknown id. The pointer leads into items_, so it must not
// be kept across a SetPhaseLines, which replaces the list.
const TrayMenuItem* DbusMenu::Find(std::int32_t id) const {
  for (const TrayMenuItem& item : items_) {
    if (item.id == id) return &item;
  }
  return nullptr;
}

int DbusMenu::GetLayout(sd_bus_message* call, void* self, sd_bus_error* error) {
  auto& menu = *static_cast<DbusMenu*>(self);
  std::int32_t parent = 0;
  std::int32_t depth = 0;
  int r = sd_bus_message_read(call, "ii", &parent, &depth);
  if (r < 0) return r;
  PropertyFilter filter;
  if ((r = filter.Read(call)) < 0) return r;

  // Null here means the whole menu is wanted, once the next line has turned away unknown ids. A
  // known item is answered as a leaf, whatever the depth.
  const TrayMenuItem* leaf = parent == kMenuRootId ? nullptr : menu.Find(parent);
  // sd_bus_error_set returns a negative errno, so returning it makes sd-bus send the named error
  // as the reply.
  if (parent != kMenuRootId && leaf == nullptr) return sd_bus_error_set(error, kUnknownItem, "no such menu item");

  sd_bus_message* raw = nullptr;
  if ((r = sd_bus_message_new_method_return(call, &raw)) < 0) return r;
  const UniqueMessage reply(raw);
  if ((r = sd_bus_message_append(raw, "u", menu.revision_)) < 0) return r;
  if (leaf != nullptr) {
    r = AppendLeaf(raw, *leaf, filter);
  } else {
    r = sd_bus_message_open_container(raw, SD_BUS_TYPE_STRUCT, "ia{sv}av");
    if (r >= 0) r = sd_bus_message_append(raw, "i", kMenuRootId);
    if (r >= 0) r = AppendRootProperties(raw, filter);
    if (r >= 0) r = sd_bus_message_open_container(raw, SD_BUS_TYPE_ARRAY, "v");
    // A depth of 0 asks for the root alone; the items have no children.
    for (std::size_t i = 0; r >= 0 && depth != 0 && i < menu.items_.size(); ++i) {
      // Children travel as "av", so each leaf needs a variant around it; the variant's signature
      // must be the one AppendLeaf writes.
      r = sd_bus_message_open_container(raw, SD_BUS_TYPE_VARIANT, "(ia{sv}av)");
      if (r >= 0) r = AppendLeaf(raw, menu.items_[i], filter);
      if (r >= 0) r = sd_bus_message_close_container(raw);
    }
    if (r >= 0) r = sd_bus_message_close_container(raw);
    // Containers close from the inside out: the children array above, then the root's struct here.
    if (r >= 0) r = sd_bus_message_close_container(raw);
  }
  if (r < 0) return r;
  // With a null bus, sd-bus sends on the bus the message was made for.
  return sd_bus_send(nullptr, raw, nullptr);
}

int DbusMenu::GetGroupProperties(sd_bus_message* call, void* self, sd_bus_error*) {
  auto& menu = *static_cast<DbusMenu*>(self);
  const std::int32_t* ids = nullptr;
  size_t bytes = 0;
  int r = sd_bus_message_read_array(call, 'i', reinterpret_cast<const void**>(&ids), &bytes);
  if (r < 0) return r;
  // The array comes as a pointer into the message and a size in bytes, so 12 bytes make three ids.
  const std::vector<std::int32_t> wanted(ids, ids + bytes / sizeof(std::int32_t));
  PropertyFilter filter;
  if ((r = filter.Read(call)) < 0) return r;

  sd_bus_message* raw = nullptr;
  if ((r = sd_bus_message_new_method_return(call, &raw)) < 0) return r;
  const UniqueMessage reply(raw);
  r = sd_bus_message_open_container(raw, SD_BUS_TYPE_ARRAY, "(ia{sv})");
  // An empty list asks for every item; unknown ids are left out.
  for (std::size_t i = 0; r >= 0 && i < (wanted.empty() ? menu.items_.size() : wanted.size()); ++i) {
    const TrayMenuItem* item = wanted.empty() ? &menu.items_[i] : menu.Find(wanted[i]);
    // The root is answered only when its id is asked for; an empty list covers the items alone. An
    // id given twice is answered twice.
    const bool root = !wanted.empty() && wanted[i] == kMenuRootId;
    // From here item may be null only when root is true, which is why the two appends below test
    // root first.
    if (item == nullptr && !root) continue;
    r = sd_bus_message_open_container(raw, SD_BUS_TYPE_STRUCT, "ia{sv}");
    if (r >= 0) r = sd_bus_message_append(raw, "i", root ? kMenuRootId : item->id);
    if (r >= 0) r = root ? AppendRootProperties(raw, filter) : AppendItemProperties(raw, *item, filter);
    if (r >= 0) r = sd_bus_message_close_container(raw);
  }
  if (r >= 0) r = sd_bus_message_close_container(raw);
  if (r < 0) return r;
  return sd_bus_send(nullptr, raw, nullptr);
}

// Defaults that AppendItemProperties leaves out are answered here, since a caller that names one
// property expects a value: "visible" is true and an ordinary item's type is "standard". The label
// of a separator falls through to the error at the end.
int DbusMenu::GetProperty(sd_bus_message* call, void* self, sd_bus_error* error) {
  auto& menu = *static_cast<DbusMenu*>(self);
  std::int32_t id = 0;
  const char* name = nullptr;
  const int r = sd_bus_message_read(call, "is", &id, &name);
  if (r < 0) return r;
  const TrayMenuItem* item = menu.Find(id);
  if (item == nullptr) return sd_bus_error_set(error, kUnknownItem, "no such menu item");
  const std::string_view wanted = name;
  if (wanted == "label" && !item->separator) return sd_bus_reply_method_return(call, "v", "s", item->label.c_str());
  if (wanted == "type") return sd_bus_reply_method_return(call, "v", "s", item->separator ? "separator" : "standard");
  if (wanted == "enabled") return sd_bus_reply_method_return(call, "v", "b", static_cast<int>(item->enabled));
  if (wanted == "visible") return sd_bus_reply_method_return(call, "v", "b", 1);
  return sd_bus_error_set(error, SD_BUS_ERROR_INVALID_ARGS, "no such property");
}

int DbusMenu::Event(sd_bus_message* call, void* self, sd_bus_error*) {
  auto& menu = *static_cast<DbusMenu*>(self);
  std::int32_t id = 0;
  const char* eventId = nullptr;
  int r = sd_bus_message_read(call, "is", &id, &eventId);
  // The event's data and timestamp are not used, but skipping them checks that the message can be
  // read to its end before anything is done.
  if (r >= 0) r = sd_bus_message_skip(call, "vu");
  if (r < 0) return r;
  const MenuAction action = ActionOfMenuEvent(id, eventId);
  // Reply first: the action may end the program.
  r = sd_bus_reply_method_return(call, "");
  // The action runs even if the reply could not be sent, as r is not tested first. Nothing of the
  // menu is used after it.
  if (action != MenuAction::kNone) menu.onAction_(action);
  return r;
}

int DbusMenu::EventGroup(sd_bus_message* call, void* self, sd_bus_error*) {
  auto& menu = *static_cast<DbusMenu*>(self);
  int r = sd_bus_message_enter_container(call, SD_BUS_TYPE_ARRAY, "(isvu)");
  if (r < 0) return r;
  // Actions are collected while the batch is read and run only after the reply, so a message that
  // fails to parse halfway triggers none of them.
  std::vector<MenuAction> actions;
  std::vector<std::int32_t> unknown;
  while ((r = sd_bus_message_enter_container(call, SD_BUS_TYPE_STRUCT, "isvu")) > 0) {
    std::int32_t id = 0;
    const char* eventId = nullptr;
    if ((r = sd_bus_message_read(call, "is", &id, &eventId)) < 0) return r;
    if ((r = sd_bus_message_skip(call, "vu")) < 0) return r;
    if ((r = sd_bus_message_exit_container(call)) < 0) return r;
    // Unknown ids do not fail the batch; they go back to the caller in the reply.
    if (menu.Find(id) == nullptr && id != kMenuRootId) unknown.push_back(id);
    const MenuAction action = ActionOfMenuEvent(id, eventId);
    if (action != MenuAction::kNone) actions.push_back(action);
  }
  // Entering a struct gives 0 at the end of the array, so only a negative r is an error here.
  if (r < 0 || (r = sd_bus_message_exit_container(call)) < 0) return r;

  sd_bus_message* raw = nullptr;
  if ((r = sd_bus_message_new_method_return(call, &raw)) < 0) return r;
  const UniqueMessage reply(raw);
  r = AppendIntArray(raw, unknown);
  if (r >= 0) r = sd_bus_send(nullptr, raw, nullptr);
  // A host sends one click per item; a batch of several still does each at most once.
  std::set<MenuAction> done;
  for (MenuAction action : actions) {
    // insert reports false for an action already in the set. Clicks giving A, A, B run A and then
    // B, in order of arrival and not in the set's order.
    if (done.insert(action).second) menu.onAction_(action);
  }
  return r;
}

int DbusMenu::AboutToShow(sd_bus_message* call, void*, sd_bus_error*) {
  std::int32_t id = 0;
  const int r = sd_bus_message_read(call, "i", &id);
  if (r < 0) return r;
  // False says that the layout needs no new fetch before the menu opens: SetPhaseLines has already
  // signalled label changes.
  return sd_bus_reply_method_return(call, "b", 0);
}

int DbusMenu::AboutToShowGroup(sd_bus_message* call, void* self, sd_bus_error*) {
  auto& menu = *static_cast<DbusMenu*>(self);
  const std::int32_t* ids = nullptr;
  size_t bytes = 0;
  int r = sd_bus_message_read_array(call, 'i', reinterpret_cast<const void**>(&ids), &bytes);
  if (r < 0) return r;
  std::vector<std::int32_t> unknown;
  for (std::size_t i = 0; i < bytes / sizeof(std::int32_t); ++i) {
    // The ids are read straight from the call's buffer, which stays valid while the handler runs.
    if (ids[i] != kMenuRootId && menu.Find(ids[i]) == nullptr) unknown.push_back(ids[i]);
  }
  sd_bus_message* raw = nullptr;
  if ((r = sd_bus_message_new_method_return(call, &raw)) < 0) return r;
  const UniqueMessage reply(raw);
  r = AppendIntArray(raw, {});  // nothing needs an update
  // The order matters, as both arrays have the same type: first the ids that need an update, then
  // the ids not found.
  if (r >= 0) r = AppendIntArray(raw, unknown);
  if (r < 0) return r;
  return sd_bus_send(nullptr, raw, nullptr);
}

int DbusMenu::GetVersion(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*,
                         sd_bus_error*) {
  // sd-bus has already opened the property's variant, so this getter and the ones below append the
  // bare value, whose type must match the vtable's.
  return sd_bus_message_append(reply, "u", kProtocolVersion);
}

int DbusMenu::GetTextDirection(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*,
                               sd_bus_error*) {
  return sd_bus_message_append(reply, "s", "ltr");
}

int DbusMenu::GetStatus(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*,
                        sd_bus_error*) {
  return sd_bus_message_append(reply, "s", "normal");
}

int DbusMenu::GetIconThemePath(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*,
                               sd_bus_error*) {
  // The 0 is the element count: an empty array, so no extra icon directories are offered.
  return sd_bus_message_append(reply, "as", 0);
}

}  // namespace quillomere::linux_shell
