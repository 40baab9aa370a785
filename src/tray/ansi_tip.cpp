/*
 * Builds the tray tip from three lines, the product name, the phase and the events, each taken
 * from UTF-8 through UTF-16 to the ANSI code page. The first line that fails to convert ends the
 * tip, and the lines before it are fitted to the record's field.
 */
#include "tray/ansi_tip.h"

#include <windows.h>

#include <iterator>

#include "platform/clock.h"
#include "platform/user_language.h"
#include "product.h"
#include "tip/phase_tip.h"
#include "tray/tray_tip.h"
#include "tray/wide_text.h"

namespace quillomere::tray {

namespace {

// A line in the system's ANSI code page, which the tip record travels in.
struct AnsiLine {
  char text[kTrayTipSize * 4] = {};
  std::size_t length = 0;
  bool ok = false;  // false when a character has no place in the code page
};

AnsiLine ToAnsi(std::string_view utf8) {
  const WideText<sizeof AnsiLine::text> wide(utf8);
  AnsiLine line;
  BOOL usedDefault = FALSE;
  // The length -1 converts the terminating NUL too, so size counts one byte more than the text,
  // and 0 means failure. WC_NO_BEST_FIT_CHARS makes a missing character set usedDefault instead of
  // becoming a lookalike.
  const int size = ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.c_str(), -1, line.text,
                                         static_cast<int>(sizeof line.text), nullptr, &usedDefault);
  line.ok = size > 0 && !usedDefault;
  line.length = line.ok ? static_cast<std::size_t>(size - 1) : 0;
  return line;
}

}  // namespace

AnsiTip AnsiTipText(const TipMoment& moment) {
  const TipText words = ShortTipText(moment, platform::LocalFieldsAt, platform::UserTipLanguage());
  const AnsiLine ansi[] = {ToAnsi(kProductName), ToAnsi(words.phase.view()), ToAnsi(words.events.view())};
  std::string_view lines[std::size(ansi)];
  std::size_t count = 0;
  while (count < std::size(ansi) && ansi[count].ok) {
    lines[count] = std::string_view(ansi[count].text, ansi[count].length);
    ++count;
  }
  AnsiTip tip;
  if (count == 3) {
    tip.length = FitTrayTip(lines[0], lines[1], lines[2], tip.text, kTrayTipFieldSize);
  } else {
    tip.length = FitTipLines(lines, count, tip.text, kTrayTipFieldSize);
  }
  return tip;
}

}  // namespace quillomere::tray
