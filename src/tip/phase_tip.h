#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "phase/clock_fields.h"
#include "tip/tip_moment.h"

// The phase in words, for every shell's tooltip: UTF-8 lines, without a
// newline; the shell joins them ("Quillomere", the phase line, the events
// line) and converts them to what its tip takes.
//
// Japanese separates the two events with "・" (U+30FB, KATAKANA MIDDLE DOT)
// and English with " · " (U+00B7, MIDDLE DOT). The Windows tray tip is ANSI
// text, so it travels in the user's code page: on a Japanese system that is
// CP932, which has U+30FB (0x81 0x45) but not U+00B7, and a U+00B7 there
// would come out as "?". U+00B7 is in the Western and most other single-byte
// Windows code pages the English tip meets.
//
// Length: in CP932 every Japanese character takes 2 bytes and ASCII 1. The
// longest Japanese phase line, "100 % 欠けていく月", is 18 bytes and the
// longest events line, "満月 12月31日 23:59・新月 12月31日 23:59", 40: with
// "Quillomere" and two newlines that is 70 bytes and the NUL, more than the
// 65 bytes (NUL included) of the Windows tray program's tip record. So the
// Windows tip takes the short events line below, which fits.

namespace quillomere {

enum class TipLanguage { kJapanese, kEnglish };

// One line of text in a buffer of its own, not on the heap: the Windows tray
// program has no exception runtime and so no allocator that can fail
// politely. The longest line (50 bytes of UTF-8) fits with room to spare,
// and so do two events of the longest form the compiler can imagine.
struct TipLine {
  char text[104] = {};

  std::string_view view() const { return text; }
  std::string str() const { return text; }
  friend bool operator==(const TipLine& a, std::string_view b) { return a.view() == b; }
};

// "79 % 満ちていく月" / "79 % 欠けていく月"; "79 % lit, waxing" / "79 % lit, waning".
TipLine PhaseLine(int percent, bool waxing, TipLanguage language);

// The sooner event first: "満月 12月24日 9:28・新月 1月8日 6:12" /
// "Full Moon Dec 24 9:28 · New Moon Jan 8 6:12". The fields are already in
// the machine's local time (the shells convert); the hour has no leading
// zero, the minutes two digits, seconds are not shown (cut: the texts below
// round the instants to their nearest minute first). An event after 9999
// is left out, since the date shows no year; with both, the line is empty.
TipLine MoonEventsLine(const ClockFields& fullLocal, const ClockFields& newLocal, bool fullFirst,
                       TipLanguage language);

// The same in the short form for a tip of 64 bytes: numeric dates in
// Japanese, "Full"/"New" and a comma in English: "満月 12/24 9:28・新月 1/8 6:12"
// (at most 34 bytes in CP932) / "Full Dec 24 9:28, New Jan 8 6:12" (at most
// 35). With "Quillomere" and the longest phase line both fit the Windows
// tray's record, where the long form would not.
TipLine ShortMoonEventsLine(const ClockFields& fullLocal, const ClockFields& newLocal, bool fullFirst,
                            TipLanguage language);

// UTC seconds to the machine's wall clock (the platform's LocalFieldsAt).
using LocalClock = ClockFields (*)(std::int64_t utcSeconds);

// The minute an almanac gives for an event whose first whole second at or
// past it is `eventSecond` (UTC seconds): the nearest, as almanacs round.
std::int64_t NearestMinute(std::int64_t eventSecond);

// The tip's two lines for a moment: the phase line and the events line,
// the events in local time at their nearest minute, the sooner first.
struct TipText {
  TipLine phase;
  TipLine events;
};
TipText LongTipText(const TipMoment& moment, LocalClock localClock, TipLanguage language);
// With the short events line, for the 64 bytes of the Windows tip.
TipText ShortTipText(const TipMoment& moment, LocalClock localClock, TipLanguage language);

}  // namespace quillomere
