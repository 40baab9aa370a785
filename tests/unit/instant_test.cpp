/*
 * Checks that ParseInstant reads YYYY-MM-DDThh:mm:ss into calendar fields which FormatInstant
 * writes back unchanged, and that it refuses malformed text and impossible dates or times with a
 * message saying what is wrong.
 */
#include "cli/instant.h"

#include <gtest/gtest.h>

#include <string>

namespace quillomere::cli {
namespace {

TEST(ParseInstant, ReadsAValidInstant) {
  // 400 divides 2000, so February 29 exists; 23:59:59 is the last second a day accepts.
  const ParsedInstant p = ParseInstant("2000-02-29T23:59:59");
  ASSERT_TRUE(p.ok) << p.error;
  EXPECT_EQ(p.value.year, 2000);
  EXPECT_EQ(p.value.month, 2);
  EXPECT_EQ(p.value.day, 29);
  EXPECT_EQ(p.value.hour, 23);
  EXPECT_EQ(p.value.minute, 59);
  EXPECT_EQ(p.value.second, 59);
  EXPECT_EQ(FormatInstant(p.value), "2000-02-29T23:59:59");
}

struct BadCase {
  const char* text;
  const char* why;  // part of the message
};

TEST(ParseInstant, RejectsWhatIsNotARealInstant) {
  // From the month rows on, each text breaks a single field, which ties the message to it: 1900
  // divides by 100 but not by 400, so its day 29 fails.
  const BadCase cases[] = {
      {"", "expected YYYY-MM-DDThh:mm:ss"},
      {"2000-01-01", "expected"},
      {"2000-01-01 00:00:00", "expected"},
      {"2000-1-01T00:00:00", "expected"},
      {"+200-01-01T00:00:00", "expected"},
      {"2000-01-01T00:00:0x", "expected"},
      {"2000-01-01T00:00:00Z", "unexpected text after the seconds"},
      {"2000-01-01T00:00:00 ", "unexpected text"},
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
      {"1582-12-31T00:00:00", "year 1582"},
      {"0000-01-01T00:00:00", "year 0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const ParsedInstant p = ParseInstant(c.text);
    EXPECT_FALSE(p.ok);
    // Matching a part leaves the rest of the wording free to change.
    EXPECT_NE(p.error.find(c.why), std::string::npos) << p.error;
  }
}

}  // namespace
}  // namespace quillomere::cli
