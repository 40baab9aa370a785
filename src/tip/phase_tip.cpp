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

// The command shows no event after this year either (null in its JSON).
constexpr int kLastShownYear = 9999;

constexpr const char* kMonthsEn[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// "満月 12月24日 9:28" / "Full Moon Dec 24 9:28", or the short form
// "満月 12/24 9:28" / "Full Dec 24 9:28".
void WriteEvent(char* out, std::size_t size, const char* name, const ClockFields& t, TipLanguage language,
                bool shortForm) {
  if (language == TipLanguage::kJapanese) {
    if (shortForm) {
      std::snprintf(out, size, "%s %d/%d %d:%02d", name, t.month, t.day, t.hour, t.minute);
    } else {
      std::snprintf(out, size, "%s %d%s%d%s %d:%02d", name, t.month, kMonthJa, t.day, kDayJa, t.hour, t.minute);
    }
  } else {
    const char* month = t.month >= 1 && t.month <= 12 ? kMonthsEn[t.month - 1] : "?";
    std::snprintf(out, size, "%s %s %d %d:%02d", name, month, t.day, t.hour, t.minute);
  }
}

TipLine EventsLine(const ClockFields& fullLocal, const ClockFields& newLocal, bool fullFirst, TipLanguage language,
                   bool shortForm) {
  const bool japanese = language == TipLanguage::kJapanese;
  const char* fullName = japanese ? kFullJa : shortForm ? "Full" : "Full Moon";
  const char* newName = japanese ? kNewJa : shortForm ? "New" : "New Moon";
  const char* separator = japanese ? kSeparatorJa : shortForm ? ", " : kSeparatorEn;
  char full[48];
  char fresh[48];
  WriteEvent(full, sizeof full, fullName, fullLocal, language, shortForm);
  WriteEvent(fresh, sizeof fresh, newName, newLocal, language, shortForm);
  // A date without its year would name a day of 9999 for one of 10000.
  const bool showFull = fullLocal.year <= kLastShownYear;
  const bool showNew = newLocal.year <= kLastShownYear;
  TipLine line;
  if (showFull && showNew) {
    std::snprintf(line.text, sizeof line.text, "%s%s%s", fullFirst ? full : fresh, separator,
                  fullFirst ? fresh : full);
  } else if (showFull || showNew) {
    std::snprintf(line.text, sizeof line.text, "%s", showFull ? full : fresh);
  }
  return line;
}

}  // namespace

TipLine PhaseLine(int percent, bool waxing, TipLanguage language) {
  const char* words = language == TipLanguage::kJapanese ? (waxing ? kWaxingJa : kWaningJa)
                                                         : (waxing ? "lit, waxing" : "lit, waning");
  TipLine line;
  std::snprintf(line.text, sizeof line.text, "%d %% %s", percent, words);
  return line;
}

TipLine MoonEventsLine(const ClockFields& fullLocal, const ClockFields& newLocal, bool fullFirst,
                       TipLanguage language) {
  return EventsLine(fullLocal, newLocal, fullFirst, language, false);
}

TipLine ShortMoonEventsLine(const ClockFields& fullLocal, const ClockFields& newLocal, bool fullFirst,
                            TipLanguage language) {
  return EventsLine(fullLocal, newLocal, fullFirst, language, true);
}

std::int64_t NearestMinute(std::int64_t eventSecond) {
  // The event lies in the second before `eventSecond` (the first whole
  // second at or past it): :30 rounds down, :31 up.
  const std::int64_t shifted = eventSecond + 29;
  return (shifted >= 0 ? shifted / 60 : (shifted - 59) / 60) * 60;
}

TipText LongTipText(const TipMoment& moment, LocalClock localClock, TipLanguage language) {
  return {PhaseLine(moment.percent, moment.waxing, language),
          MoonEventsLine(localClock(NearestMinute(moment.nextFullMoon)), localClock(NearestMinute(moment.nextNewMoon)),
                         moment.fullFirst(), language)};
}

TipText ShortTipText(const TipMoment& moment, LocalClock localClock, TipLanguage language) {
  return {PhaseLine(moment.percent, moment.waxing, language),
          ShortMoonEventsLine(localClock(NearestMinute(moment.nextFullMoon)),
                              localClock(NearestMinute(moment.nextNewMoon)), moment.fullFirst(), language)};
}

}  // namespace quillomere
