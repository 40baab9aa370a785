/*
 * Reads the environment afresh on each call and leaves the choice of language to MessagesLanguage,
 * for tip and menu alike.
 */
#include <cstdlib>

#include "platform/locale_territory.h"
#include "platform/user_language.h"

namespace quillomere::platform {

TipLanguage UserTipLanguage() {
  return MessagesLanguage(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG"),
                          std::getenv("LANGUAGE"));
}

TipLanguage UserMenuLanguage() { return UserTipLanguage(); }

}  // namespace quillomere::platform
