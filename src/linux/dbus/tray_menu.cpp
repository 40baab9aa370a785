/*
 * Builds the tray menu's rows and its plain-text form, and turns what comes back from a click, a
 * row id or a notification key, into a MenuAction.
 */
#include "linux/dbus/tray_menu.h"

#include "product.h"

namespace quillomere::linux_shell {

// The order here is the order on screen, not that of the ids: 1, 6, 2, 3, 4, 5. Clicks are matched
// by id, so rows may move but ids must stay distinct.
std::vector<TrayMenuItem> TrayMenuItems(const std::string& phaseLine, const std::string& eventsLine,
                                        TipLanguage language) {
  return {
      {kPhaseItemId, phaseLine, false, false},
      {kEventsItemId, eventsLine, false, false},
      {2, "", true, true},
      {kEndItemId, EndLabel(language), true, false},
      {4, "", true, true},
      {kVersionItemId, VersionLabel(language), true, false},
  };
}

MenuAction ActionOfMenuEvent(std::int32_t id, std::string_view eventId) {
  if (eventId != "clicked") return MenuAction::kNone;
  if (id == kEndItemId) return MenuAction::kQuit;
  if (id == kVersionItemId) return MenuAction::kShowVersion;
  return MenuAction::kNone;
}

MenuAction ActionOfNotificationKey(std::string_view key) {
  if (key == kEndActionKey) return MenuAction::kQuit;
  if (key == kVersionActionKey) return MenuAction::kShowVersion;
  return MenuAction::kNone;
}

std::string MenuWithoutActions(const std::string& lines, TipLanguage language) {
  std::string text = lines;
  // The blank line parts the phase lines from the version; with no lines the text starts at the
  // version.
  if (!text.empty()) text += "\n\n";
  return text + kVersionMessage + "\n" + EndLabel(language) + ": quillomere --quit";
}

}  // namespace quillomere::linux_shell
