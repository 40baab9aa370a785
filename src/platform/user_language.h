#pragma once

#include "tip/phase_tip.h"

// The language of the words the program shows the user: Japanese for a
// Japanese user, English for everyone else, who may not read 終了.

namespace quillomere::platform {

// The tip's. On Windows Japanese where the ANSI code page is Japanese (932)
// and English elsewhere: the tray tip travels in that code page. On Linux
// the language of messages (LC_ALL, LC_MESSAGES, LANG, then LANGUAGE).
TipLanguage UserTipLanguage();

// The menu's. On Windows the user's interface language
// (GetUserDefaultUILanguage): the menu is wide text and shows Japanese on
// every code page. On Linux the tip's.
TipLanguage UserMenuLanguage();

}  // namespace quillomere::platform
