#include "tip/phase_tip.h"

#include <cstdio>

namespace quillomere {

namespace {

// UTF-8 literals spelled as bytes: the same text whatever the compiler's
// idea of the source and execution character sets.
constexpr char kWaxingJa[] = "\xE6\xBA\x80\xE3\x81\xA1\xE3\x81\xA6\xE3\x81\x84\xE3\x81\x8F\xE6\x9C\x88";  // 満ちていく月
constexpr char kWaningJa[] = "\xE6\xAC\xA0\xE3\x81\x91\xE3\x81\xA6\xE3\x81\x84\xE3\x81\x8F\xE6\x9C\x88";  // 欠けていく月
constexpr char kFullJa[] = "\xE6\xBA\x80\xE6\x9C\x88";      // 満月
constexpr char kNewJa[] = "\xE6\x96\xB0\xE6\x9C\x88";       // 新月
constexpr char kMonthJa[] = "\xE6\x9C\x88";                 // 月
constexpr char kDayJa[] = "\xE6\x97\xA5";                   // 日
constexpr char kSeparatorJa[] = "\xE3\x83\xBB";             // ・ U+30FB, in CP932
constexpr char kSeparatorEn[] = " \xC2\xB7 ";               // · U+00B7, not in CP932

constexpr const char* kMonthsEn[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

std::string Event(const char* name, const ClockFields& t, TipLanguage language) {
  char buffer[64];
  if (language == TipLanguage::kJapanese) {
    std::snprintf(buffer, sizeof buffer, "%s %d%s%d%s %d:%02d", name, t.month, kMonthJa, t.day, kDayJa,
                  t.hour, t.minute);
  } else {
    const char* month = t.month >= 1 && t.month <= 12 ? kMonthsEn[t.month - 1] : "?";
    std::snprintf(buffer, sizeof buffer, "%s %s %d %d:%02d", name, month, t.day, t.hour, t.minute);
  }
  return buffer;
}

std::string ShortEvent(const char* name, const ClockFields& t, TipLanguage language) {
  char buffer[64];
  if (language == TipLanguage::kJapanese) {
    std::snprintf(buffer, sizeof buffer, "%s %d/%d %d:%02d", name, t.month, t.day, t.hour, t.minute);
  } else {
    const char* month = t.month >= 1 && t.month <= 12 ? kMonthsEn[t.month - 1] : "?";
    std::snprintf(buffer, sizeof buffer, "%s %s %d %d:%02d", name, month, t.day, t.hour, t.minute);
  }
  return buffer;
}

}  // namespace

std::string PhaseLine(int percent, bool waxing, TipLanguage language) {
  std::string line = std::to_string(percent) + " % ";
  if (language == TipLanguage::kJapanese) return line + (waxing ? kWaxingJa : kWaningJa);
  return line + (waxing ? "lit, waxing" : "lit, waning");
}

std::string MoonEventsLine(const ClockFields& fullLocal, const ClockFields& newLocal, bool fullFirst,
                           TipLanguage language) {
  const bool japanese = language == TipLanguage::kJapanese;
  const std::string full = Event(japanese ? kFullJa : "Full Moon", fullLocal, language);
  const std::string fresh = Event(japanese ? kNewJa : "New Moon", newLocal, language);
  const char* separator = japanese ? kSeparatorJa : kSeparatorEn;
  return fullFirst ? full + separator + fresh : fresh + separator + full;
}

std::string ShortMoonEventsLine(const ClockFields& fullLocal, const ClockFields& newLocal, bool fullFirst,
                                TipLanguage language) {
  const bool japanese = language == TipLanguage::kJapanese;
  const std::string full = ShortEvent(japanese ? kFullJa : "Full", fullLocal, language);
  const std::string fresh = ShortEvent(japanese ? kNewJa : "New", newLocal, language);
  const char* separator = japanese ? kSeparatorJa : ", ";
  return fullFirst ? full + separator + fresh : fresh + separator + full;
}

}  // namespace quillomere
