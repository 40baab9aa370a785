#include "cli/instant.h"

#include <cstdio>

namespace quillomere::cli {

namespace {

constexpr std::string_view kExpectedForm = "expected YYYY-MM-DDThh:mm:ss";

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Reads `width` decimal digits at `pos`; false when any is not a digit.
bool ReadDigits(std::string_view text, std::size_t pos, std::size_t width, int& out) {
  if (pos + width > text.size()) return false;
  out = 0;
  for (std::size_t i = pos; i < pos + width; ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return false;
    out = out * 10 + (c - '0');
  }
  return true;
}

ParsedInstant Fail(std::string message) {
  ParsedInstant result;
  result.error = std::move(message);
  return result;
}

}  // namespace

ParsedInstant ParseInstant(std::string_view text) {
  // Field start, width and the separator that follows it.
  struct Field {
    std::size_t pos;
    std::size_t width;
    char separator;
    int ClockFields::*member;
  };
  static constexpr Field kFields[] = {
      {0, 4, '-', &ClockFields::year},   {5, 2, '-', &ClockFields::month},
      {8, 2, 'T', &ClockFields::day},    {11, 2, ':', &ClockFields::hour},
      {14, 2, ':', &ClockFields::minute}, {17, 2, '\0', &ClockFields::second},
  };
  constexpr std::size_t kLength = 19;

  ClockFields t;
  for (const Field& f : kFields) {
    if (!ReadDigits(text, f.pos, f.width, t.*f.member)) return Fail(std::string(kExpectedForm));
    const std::size_t after = f.pos + f.width;
    if (f.separator != '\0' && (after >= text.size() || text[after] != f.separator)) {
      return Fail(std::string(kExpectedForm));
    }
  }
  if (text.size() > kLength) return Fail("unexpected text after the seconds");

  if (t.year <= 1582) return Fail("year " + std::to_string(t.year) + " is before 1583, where the Gregorian calendar rule starts");
  if (t.month < 1 || t.month > 12) return Fail("month " + std::to_string(t.month) + " is not 1-12");
  if (t.day < 1 || t.day > DaysInMonth(t.year, t.month)) {
    return Fail("day " + std::to_string(t.day) + " does not exist in " + std::to_string(t.year) + "-" +
                (t.month < 10 ? "0" : "") + std::to_string(t.month));
  }
  if (t.hour > 23) return Fail("hour " + std::to_string(t.hour) + " is not 0-23");
  if (t.minute > 59) return Fail("minute " + std::to_string(t.minute) + " is not 0-59");
  if (t.second > 59) return Fail("second " + std::to_string(t.second) + " is not 0-59");

  ParsedInstant result;
  result.ok = true;
  result.value = t;
  return result;
}

std::string FormatInstant(const ClockFields& t) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d", t.year, t.month, t.day, t.hour,
                t.minute, t.second);
  return buffer;
}

}  // namespace quillomere::cli
