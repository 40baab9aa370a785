#include "cli/safe_text.h"

#include <gtest/gtest.h>

#include <string>

namespace quillomere::cli {
namespace {

// What reaches the terminal from hostile input: nothing it acts on, nothing
// that is not UTF-8, nothing longer than a line.
TEST(QuoteForMessage, EscapesWhatATerminalWouldActOn) {
  struct Case {
    std::string text;
    std::string quoted;
  };
  const Case cases[] = {
      {"2000-01-01T00:00:00", "\"2000-01-01T00:00:00\""},
      {"", "\"\""},
      {"\x1b[31mred", "\"\\x1b[31mred\""},                      // an escape sequence
      {"a\rb\nc\td\x7f", "\"a\\x0db\\x0ac\\x09d\\x7f\""},      // C0 and DEL
      {"\xff\xfe", "\"\\xff\\xfe\""},                            // not UTF-8
      {"\xc3", "\"\\xc3\""},                                      // a sequence cut short
      {"\xc0\xaf", "\"\\xc0\\xaf\""},                            // overlong "/"
      {"\xed\xa0\x80", "\"\\xed\\xa0\\x80\""},                  // a surrogate
      {"\xc2\x9b" "2J", "\"\\u009b2J\""},                          // C1 CSI
      {"abc\xe2\x80\xae" "evil", "\"abc\\u202eevil\""},               // bidi override
      {"say \"hi\" \\ bye", "\"say \\\"hi\\\" \\\\ bye\""},  // quote, backslash
      {"満月・新月", "\"満月・新月\""},                              // UTF-8 stays
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.quoted);
    EXPECT_EQ(QuoteForMessage(c.text), c.quoted);
  }
}

// The cut counts characters as shown, not bytes, and never splits an
// escape or a character.
TEST(QuoteForMessage, CutsLongTextWithAnEllipsis) {
  EXPECT_EQ(QuoteForMessage(std::string(80, 'a')), "\"" + std::string(80, 'a') + "\"");
  EXPECT_EQ(QuoteForMessage(std::string(81, 'a')), "\"" + std::string(80, 'a') + "…\"");
  EXPECT_EQ(QuoteForMessage(std::string(10'000'000, 'a')), "\"" + std::string(80, 'a') + "…\"");
  std::string japanese;
  for (int i = 0; i < 100; ++i) japanese += "月";
  std::string want;
  for (int i = 0; i < 80; ++i) want += "月";
  EXPECT_EQ(QuoteForMessage(japanese), "\"" + want + "…\"");
  // 78 letters and an escape of 4 that would pass the 80th.
  EXPECT_EQ(QuoteForMessage(std::string(78, 'a') + "\x1b"), "\"" + std::string(78, 'a') + "…\"");
}

}  // namespace
}  // namespace quillomere::cli
