#include <windows.h>

#include "platform/user_language.h"

namespace quillomere::platform {

TipLanguage UserTipLanguage() { return ::GetACP() == 932 ? TipLanguage::kJapanese : TipLanguage::kEnglish; }

}  // namespace quillomere::platform
