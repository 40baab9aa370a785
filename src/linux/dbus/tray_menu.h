#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tip/phase_tip.h"

// The tray icon's menu as the Windows program has it (終了, a separator,
// バージョン; Exit and Version for a user who does not read Japanese), with the phase and the next full and new Moon as two disabled
// lines above them: GNOME shows no tip for these icons, so the menu is where
// everyone can read them.

namespace quillomere::linux_shell {

enum class MenuAction { kNone, kQuit, kShowVersion };

struct TrayMenuItem {
  std::int32_t id;
  std::string label;  // empty for a separator
  bool enabled;
  bool separator;
};

inline constexpr std::int32_t kMenuRootId = 0;
inline constexpr std::int32_t kPhaseItemId = 1;
inline constexpr std::int32_t kEndItemId = 3;
inline constexpr std::int32_t kVersionItemId = 5;
inline constexpr std::int32_t kEventsItemId = 6;

// The two commands' labels: the Windows program's words, in English for a
// user who does not read Japanese.
inline const char* EndLabel(TipLanguage language) { return language == TipLanguage::kJapanese ? "終了" : "Exit"; }
inline const char* VersionLabel(TipLanguage language) {
  return language == TipLanguage::kJapanese ? "バージョン" : "Version";
}
// The same two commands as actions of a notification, for hosts that open
// no exported menu (swaybar): the action keys.
inline constexpr char kEndActionKey[] = "quit";
inline constexpr char kVersionActionKey[] = "version";

// The items below the root, top to bottom.
std::vector<TrayMenuItem> TrayMenuItems(const std::string& phaseLine, const std::string& eventsLine,
                                        TipLanguage language);

// What a dbusmenu event asks for: only a click on 終了 or バージョン does
// anything; hovers, openings and unknown ids do nothing.
MenuAction ActionOfMenuEvent(std::int32_t id, std::string_view eventId);

// What a notification's action key asks for; unknown keys do nothing.
MenuAction ActionOfNotificationKey(std::string_view key);

// The menu as a notification's text, for a notification server that shows
// no actions: the lines, the version, and how to end the program.
std::string MenuWithoutActions(const std::string& lines, TipLanguage language);

}  // namespace quillomere::linux_shell
