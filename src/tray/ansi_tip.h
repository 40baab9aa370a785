#pragma once

#include <cstddef>
#include <string_view>

#include "tip/tip_moment.h"
#include "tray/tray_icon_record.h"

// The tray tip as the record carries it: ANSI text in the system's code page.

namespace quillomere::tray {

struct AnsiTip {
  char text[kTrayTipSize] = {};
  std::size_t length = 0;
  std::string_view view() const { return {text, length}; }
};

// "Quillomere", the lit share and the phase, the next full and new Moon in
// local time: in the user's language (Japanese where the code page is
// Japanese, English elsewhere). Lines that do not fit the record's field, or
// have characters the code page lacks, are left off from the end; an event
// after 9999 is left out (phase_tip.h).
AnsiTip AnsiTipText(const TipMoment& moment);

}  // namespace quillomere::tray
