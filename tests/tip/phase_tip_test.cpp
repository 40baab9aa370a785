#include "tip/phase_tip.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "phase/civil_time.h"

namespace quillomere {
namespace {

constexpr auto kJa = TipLanguage::kJapanese;
constexpr auto kEn = TipLanguage::kEnglish;

TEST(PhaseTip, PhaseLineInBothLanguages) {
  struct Case {
    int percent;
    bool waxing;
    TipLanguage language;
    const char* line;
  };
  const Case cases[] = {
      {79, true, kJa, "79 % 満ちていく月"},   {79, false, kJa, "79 % 欠けていく月"},
      {0, false, kJa, "0 % 欠けていく月"},    {100, false, kJa, "100 % 欠けていく月"},
      {79, true, kEn, "79 % lit, waxing"},    {79, false, kEn, "79 % lit, waning"},
      {100, true, kEn, "100 % lit, waxing"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PhaseLine(c.percent, c.waxing, c.language).view(), c.line);
  }
}

TEST(PhaseTip, EventsLineHasTheSoonerFirst) {
  const ClockFields full{2026, 12, 24, 9, 28, 14};
  const ClockFields fresh{2027, 1, 8, 6, 12, 59};  // seconds are cut, not rounded
  const ClockFields longest{2026, 12, 31, 23, 59, 59};
  struct Case {
    ClockFields full;
    ClockFields fresh;
    bool fullFirst;
    TipLanguage language;
    const char* line;
  };
  const Case cases[] = {
      {full, fresh, true, kJa, "満月 12月24日 9:28・新月 1月8日 6:12"},
      {full, fresh, false, kJa, "新月 1月8日 6:12・満月 12月24日 9:28"},
      {full, fresh, true, kEn, "Full Moon Dec 24 9:28 · New Moon Jan 8 6:12"},
      {full, fresh, false, kEn, "New Moon Jan 8 6:12 · Full Moon Dec 24 9:28"},
      {longest, longest, true, kJa, "満月 12月31日 23:59・新月 12月31日 23:59"},
      {longest, longest, true, kEn, "Full Moon Dec 31 23:59 · New Moon Dec 31 23:59"},
      {{2027, 5, 1, 0, 0, 0}, {2027, 5, 16, 0, 5, 0}, true, kEn, "Full Moon May 1 0:00 · New Moon May 16 0:05"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MoonEventsLine(c.full, c.fresh, c.fullFirst, c.language).view(), c.line);
  }
}

// The tips name the minute an almanac prints: the event's instant, which lies
// in the second before its first whole second, rounded to the nearest.
TEST(PhaseTip, TheTipsRoundTheEventsToTheNearestMinute) {
  const std::int64_t minute = SecondsFromCivil({2026, 12, 24, 1, 28, 0});
  const std::pair<int, std::int64_t> cases[] = {
      {0, minute}, {1, minute}, {30, minute}, {31, minute + 60}, {59, minute + 60},
  };
  for (const auto& [second, nearest] : cases) {
    SCOPED_TRACE(second);
    EXPECT_EQ(NearestMinute(minute + second), nearest);
  }
  // Across a day and a year: 23:59:45 is the next day's 0:00.
  const LocalClock utc = [](std::int64_t s) { return CivilFromSeconds(s); };
  TipMoment moment;
  moment.percent = 99;
  moment.waxing = true;
  moment.nextFullMoon = SecondsFromCivil({2026, 12, 31, 23, 59, 45});
  moment.nextNewMoon = SecondsFromCivil({2027, 1, 15, 6, 12, 29});
  EXPECT_EQ(LongTipText(moment, utc, kEn).events, "Full Moon Jan 1 0:00 · New Moon Jan 15 6:12");
  EXPECT_EQ(ShortTipText(moment, utc, kJa).events, "満月 1/1 0:00・新月 1/15 6:12");
}

// From the last weeks of 9999 an event falls in 10000, which a date without
// a year would show as a day of January 9999: such an event is left out, as
// the command gives null for it.
TEST(PhaseTip, EventsAfter9999AreLeftOut) {
  const ClockFields december{9999, 12, 20, 4, 5, 0};
  const ClockFields january{10000, 1, 4, 7, 8, 0};
  struct Case {
    ClockFields full;
    ClockFields fresh;
    bool fullFirst;
    TipLanguage language;
    bool shortForm;
    const char* line;
  };
  const Case cases[] = {
      {december, january, true, kJa, false, "満月 12月20日 4:05"},
      {january, december, false, kJa, true, "新月 12/20 4:05"},
      {december, january, true, kEn, false, "Full Moon Dec 20 4:05"},
      {january, december, false, kEn, true, "New Dec 20 4:05"},
      {january, january, true, kEn, true, ""},
      {january, january, true, kJa, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const TipLine line = c.shortForm ? ShortMoonEventsLine(c.full, c.fresh, c.fullFirst, c.language)
                                     : MoonEventsLine(c.full, c.fresh, c.fullFirst, c.language);
    EXPECT_EQ(line.view(), c.line);
  }
}

// Bytes in the ANSI code page of a Japanese Windows (CP932) for the text the
// tip uses: ASCII one byte, every other character (kana, kanji, U+30FB) two.
std::size_t Cp932Bytes(std::string_view utf8) {
  std::size_t bytes = 0;
  for (const unsigned char c : utf8) {
    if (c < 0x80) {
      ++bytes;
    } else if ((c & 0xC0) != 0x80) {
      bytes += 2;  // the lead byte of a multi-byte UTF-8 sequence
    }
  }
  return bytes;
}

// The Windows tray program's tip record holds 65 bytes with the NUL. The
// longest two-line tip fits; the longest three-line tip in the long form
// does not, which is why the tray takes the short form, which does, in both
// languages.
TEST(PhaseTip, JapaneseTipInTheTrayTipsBytes) {
  constexpr std::size_t kTipBytes = 65;  // with the NUL
  const std::string phase = PhaseLine(100, false, kJa).str();
  const ClockFields longest{2026, 12, 31, 23, 59, 59};
  const std::string events = MoonEventsLine(longest, longest, true, kJa).str();
  ASSERT_EQ(events, "満月 12月31日 23:59・新月 12月31日 23:59");

  const std::string twoLines = "Quillomere\n" + phase;
  const std::string threeLines = twoLines + "\n" + events;
  EXPECT_EQ(Cp932Bytes(twoLines) + 1, 30u);
  EXPECT_LE(Cp932Bytes(twoLines) + 1, kTipBytes);
  EXPECT_EQ(Cp932Bytes(threeLines) + 1, 71u);
  EXPECT_GT(Cp932Bytes(threeLines) + 1, kTipBytes);

  const std::string shortJa = ShortMoonEventsLine(longest, longest, true, kJa).str();
  EXPECT_EQ(shortJa, "満月 12/31 23:59・新月 12/31 23:59");
  EXPECT_LE(Cp932Bytes(twoLines + "\n" + shortJa) + 1, kTipBytes);
  // English is ASCII: one byte a character in every code page.
  const std::string shortEn = ShortMoonEventsLine(longest, longest, false, TipLanguage::kEnglish).str();
  EXPECT_EQ(shortEn, "New Dec 31 23:59, Full Dec 31 23:59");
  const std::string english = "Quillomere\n" + PhaseLine(100, false, TipLanguage::kEnglish).str() + "\n" + shortEn;
  EXPECT_LE(english.size() + 1, kTipBytes);
  const std::string typical =
      ShortMoonEventsLine({2026, 12, 24, 10, 28, 0}, {2027, 1, 8, 6, 12, 0}, true, kJa).str();
  EXPECT_EQ(typical, "満月 12/24 10:28・新月 1/8 6:12");
}

}  // namespace
}  // namespace quillomere
