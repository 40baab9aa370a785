/*
 * Asks Windows on each call and keeps nothing, so tip and menu may differ in language.
 */
#include <windows.h>

#include "platform/user_language.h"

namespace quillomere::platform {

TipLanguage UserTipLanguage() { return ::GetACP() == 932 ? TipLanguage::kJapanese : TipLanguage::kEnglish; }

TipLanguage UserMenuLanguage() {
  // PRIMARYLANGID drops the sublanguage, leaving only the language to compare.
  return PRIMARYLANGID(::GetUserDefaultUILanguage()) == LANG_JAPANESE ? TipLanguage::kJapanese
                                                                       : TipLanguage::kEnglish;
}

}  // namespace quillomere::platform
