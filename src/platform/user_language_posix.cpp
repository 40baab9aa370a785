#include "platform/user_language.h"

namespace quillomere::platform {

TipLanguage UserTipLanguage() { return TipLanguage::kJapanese; }

}  // namespace quillomere::platform
