#pragma once

#include "tip/phase_tip.h"

// The language of the words the program shows the user.

namespace quillomere::platform {

// On Windows, Japanese where the ANSI code page is Japanese (932) and English
// elsewhere: the tray tip travels in that code page. On Linux the tip is
// UTF-8 and stays Japanese, as the program's words have always been there.
TipLanguage UserTipLanguage();

}  // namespace quillomere::platform
