/*
 * Checks how date and time text is parsed into clock fields with an optional offset, how it is
 * resolved to a UTC instant, and how fields are written back as text. Parsing needs no zone;
 * resolving also takes a function from UTC seconds to an offset, which decides when the text names
 * none. The cases pass fixed functions instead of the machine's own zone, so the results do not
 * depend on where the tests run.
 */
#include "cli/instant.h"

#include <gtest/gtest.h>

#include <string>

#include "phase/civil_time.h"

namespace quillomere::cli {
namespace {

// A zone like the US Pacific in 2021: UTC-8, and UTC-7 from 2021-03-14
// 10:00Z (02:00 local becomes 03:00) to 2021-11-07 09:00Z (02:00 local
// becomes 01:00 again).
std::optional<int> PacificOffsetAt(std::int64_t utc) {
  // Both limits are UTC seconds and the range is half open: 10:00:00Z in March already has UTC-7,
  // and 09:00:00Z in November is back at UTC-8.
  const std::int64_t springForward = SecondsFromCivil({2021, 3, 14, 10, 0, 0});
  const std::int64_t fallBack = SecondsFromCivil({2021, 11, 7, 9, 0, 0});
  return utc >= springForward && utc < fallBack ? -7 * 3600 : -8 * 3600;
}

std::optional<int> NoZone(std::int64_t) { return std::nullopt; }

TEST(ParseInstant, ReadsTheFieldsAndTheOffset) {
  struct Case {
    const char* text;
    std::optional<int> offset;
  };
  // Only the suffix differs between rows. No suffix must come back as nullopt and Z as 0, because
  // only the former leaves the offset to a zone. The last row sits on the limit of 18 hours, which
  // is still accepted.
  const Case cases[] = {
      {"2000-02-29T23:59:59", std::nullopt},
      {"2000-02-29T23:59:59Z", 0},
      {"2000-02-29T23:59:59+09:00", 9 * 3600},
      {"2000-02-29T23:59:59-05:30", -(5 * 3600 + 30 * 60)},
      {"2000-02-29T23:59:59+18:00", 18 * 3600},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const ParsedInstant p = ParseInstant(c.text);
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_EQ(p.fields, (ClockFields{2000, 2, 29, 23, 59, 59}));
    EXPECT_EQ(p.offsetSeconds, c.offset);
  }
}

struct BadCase {
  const char* text;
  const char* why;  // part of the message
};

TEST(ReadInstant, RejectsWhatIsNotARealInstant) {
  // The year limit applies after the shift to UTC+9: 1583-01-01T08:59:59+18:00 is
  // 1582-12-31T14:59:59Z, which reads 23:59:59 on that day at UTC+9, so it is refused although its
  // text says 1583.
  const BadCase cases[] = {
      {"", "expected YYYY-MM-DDThh:mm:ss"},
      {"2000-01-01", "expected"},
      {"2000-01-01 00:00:00", "expected"},
      {"2000-1-01T00:00:00", "expected"},
      {"+200-01-01T00:00:00", "expected"},
      {"2000-01-01T00:00:0x", "expected"},
      {"2000-01-01T00:00:00 ", "unexpected text"},
      {"2000-01-01T00:00:00junk", "unexpected text"},
      {"2000-01-01T00:00:00Zjunk", "offset \"Zjunk\""},
      {"2000-01-01T00:00:00+9", "offset \"+9\""},
      {"2000-01-01T00:00:00+0900", "offset \"+0900\""},
      {"2000-01-01T00:00:00+09:60", "minute 60 of the offset"},
      {"2000-01-01T00:00:00+18:30", "between -18:00 and +18:00"},
      {"2000-01-01T00:00:00-18:01", "between -18:00 and +18:00"},
      {"2000-00-10T00:00:00", "month 0"},
      {"2000-13-10T00:00:00", "month 13"},
      {"2000-02-30T00:00:00", "day 30"},
      {"1999-02-29T00:00:00", "day 29"},
      {"1900-02-29T00:00:00", "day 29"},
      {"2000-04-31T00:00:00", "day 31"},
      {"2000-01-00T00:00:00", "day 0"},
      {"2000-01-01T24:00:00", "hour 24"},
      {"2000-01-01T00:60:00", "minute 60"},
      {"2000-01-01T00:00:60", "second 60"},
      {"0000-01-01T00:00:00Z", "year 0"},
      // The UTC+9 reading decides the year, whatever the offset.
      {"1582-12-31T14:59:59Z", "1582-12-31T23:59:59 is outside the years 1583-9999"},
      {"1583-01-01T08:59:59+18:00", "1582-12-31T23:59:59 is outside"},
      {"9999-12-31T15:00:00Z", "10000-01-01T00:00:00 is outside"},
      {"1582-12-31T00:00:00", "1582-12-31T17:00:00 is outside"},  // local, UTC-8
      // The hour the Pacific zone skips in spring.
      {"2021-03-14T02:00:00", "the clocks skip it"},
      {"2021-03-14T02:59:59", "the clocks skip it"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const ResolvedInstant r = ReadInstant(c.text, PacificOffsetAt);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find(c.why), std::string::npos) << r.error;
  }
  // Without an offset in the text the zone has to supply one; when it has none, the reading fails
  // instead of assuming UTC.
  EXPECT_FALSE(ReadInstant("2000-01-01T00:00:00", NoZone).ok);
}

TEST(ReadInstant, ResolvesEveryFormToTheSameUtcInstant) {
  struct Case {
    const char* text;
    ClockFields utc;
    int offset;
  };
  // The first three rows name one instant: midnight at UTC+9, 15:00Z the day before, and 07:00 at
  // UTC-8. In autumn 01:30 could mean 08:30Z at UTC-7 or 09:30Z at UTC-8, and the earlier one is
  // expected.
  const Case cases[] = {
      {"2000-01-01T00:00:00+09:00", {1999, 12, 31, 15, 0, 0}, 9 * 3600},
      {"1999-12-31T15:00:00Z", {1999, 12, 31, 15, 0, 0}, 0},
      {"1999-12-31T07:00:00", {1999, 12, 31, 15, 0, 0}, -8 * 3600},  // local, Pacific
      {"2021-03-14T01:59:59", {2021, 3, 14, 9, 59, 59}, -8 * 3600},  // just before the skip
      {"2021-03-14T03:00:00", {2021, 3, 14, 10, 0, 0}, -7 * 3600},   // just after it
      // 01:30 comes twice in autumn: the first, still on daylight time.
      {"2021-11-07T01:30:00", {2021, 11, 7, 8, 30, 0}, -7 * 3600},
      {"2021-11-07T02:00:00", {2021, 11, 7, 10, 0, 0}, -8 * 3600},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const ResolvedInstant r = ReadInstant(c.text, PacificOffsetAt);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(CivilFromSeconds(r.utcSeconds), c.utc);
    EXPECT_EQ(r.offsetSeconds, c.offset);
  }
}

TEST(FormatInstant, WritesZForUtcAndSignedOffsetsOtherwise) {
  const ClockFields t{2000, 1, 1, 0, 0, 0};
  EXPECT_EQ(FormatInstant(t), "2000-01-01T00:00:00");
  EXPECT_EQ(FormatInstant(t, 0), "2000-01-01T00:00:00Z");
  EXPECT_EQ(FormatInstant(t, 9 * 3600), "2000-01-01T00:00:00+09:00");
  // The sign covers hours and minutes together: -12600 seconds is written -03:30, not rounded down
  // to -04 with 30 minutes added.
  EXPECT_EQ(FormatInstant(t, -(3 * 3600 + 30 * 60)), "2000-01-01T00:00:00-03:30");
  // Monrovia's mean time until 1972: cut to -00:44, the instant would read
  // half a minute off its own UTC.
  EXPECT_EQ(FormatInstant(t, -(44 * 60 + 30)), "2000-01-01T00:00:00-00:44:30");
  EXPECT_EQ(FormatInstant(t, 5 * 3600 + 53 * 60 + 28), "2000-01-01T00:00:00+05:53:28");
}

}  // namespace
}  // namespace quillomere::cli
