/*
 * Turns a written date and time into a UTC second and clock fields back into text. ParseInstant
 * checks the form and the calendar without asking for the time zone; ResolveInstant then applies
 * the written offset, or finds the one the local zone had at that moment, and checks the year
 * range. Failures travel as a result with ok false and a message, and ResolveInstant passes on the
 * message of a failed parse.
 */
#include "cli/instant.h"

#include <cstdio>
#include <cstdlib>

#include "cli/safe_text.h"
#include "phase/civil_time.h"

namespace quillomere::cli {

namespace {

constexpr std::string_view kExpectedForm = "expected YYYY-MM-DDThh:mm:ss with Z, +hh:mm, -hh:mm or nothing after it";
// 64800 seconds; the limit itself is accepted, so +18:00 passes and +18:01 does not.
constexpr int kMaxOffsetSeconds = 18 * 3600;
constexpr std::int64_t kSecondsPerDay = quillomere::kSecondsPerDay;

// Reads `width` decimal digits at `pos`; false when any is not a digit.
bool ReadDigits(std::string_view text, std::size_t pos, std::size_t width, int& out) {
  // Checked before any character is read, so a text that ends early fails here instead of being
  // read past its end.
  if (pos + width > text.size()) return false;
  out = 0;
  for (std::size_t i = pos; i < pos + width; ++i) {
    const char c = text[i];
    // Signs and blanks fail too, so a field that was read is never negative.
    if (c < '0' || c > '9') return false;
    out = out * 10 + (c - '0');
  }
  return true;
}

ParsedInstant FailParse(std::string message) {
  ParsedInstant result;
  result.error = std::move(message);
  return result;
}

ResolvedInstant FailResolve(std::string message) {
  ResolvedInstant result;
  result.error = std::move(message);
  return result;
}

// Pads to two characters for values of 0 and above; the callers pass a month or parts of an
// offset's magnitude.
std::string TwoDigits(int value) { return (value < 10 ? "0" : "") + std::to_string(value); }

// "+hh:mm" / "-hh:mm" / "Z" at the end of the text.
bool ReadOffset(std::string_view text, std::optional<int>& offset, std::string& error) {
  // The offset stays empty, which ResolveInstant takes as local time.
  if (text.empty()) return true;
  if (text == "Z") {
    offset = 0;
    return true;
  }
  int hours = 0;
  int minutes = 0;
  // The length is tested first, so the fixed positions after it exist.
  if (text.size() != 6 || (text[0] != '+' && text[0] != '-') || !ReadDigits(text, 1, 2, hours) ||
      text[3] != ':' || !ReadDigits(text, 4, 2, minutes)) {
    error = text.front() == '+' || text.front() == '-' || text.front() == 'Z'
                ? "offset " + QuoteForMessage(text) + " is not Z, +hh:mm or -hh:mm"
                : "unexpected text after the seconds";
    return false;
  }
  // The text is six checked characters from here on: safe to show as it is.
  if (minutes > 59) {
    error = "minute " + std::to_string(minutes) + " of the offset " + std::string(text) + " is not 0-59";
    return false;
  }
  const int seconds = hours * 3600 + minutes * 60;
  if (seconds > kMaxOffsetSeconds) {
    error = "offset " + std::string(text) + " is not between -18:00 and +18:00";
    return false;
  }
  // The sign covers hours and minutes together: -03:30 is -(3 * 3600 + 30 * 60) = -12600.
  offset = text[0] == '-' ? -seconds : seconds;
  return true;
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
  // Listed in the order of the text, with each pos just past the separator before it. The '\0' of
  // the seconds means that no separator is checked there: what follows is left to ReadOffset.
  static constexpr Field kFields[] = {
      {0, 4, '-', &ClockFields::year},   {5, 2, '-', &ClockFields::month},
      {8, 2, 'T', &ClockFields::day},    {11, 2, ':', &ClockFields::hour},
      {14, 2, ':', &ClockFields::minute}, {17, 2, '\0', &ClockFields::second},
  };
  constexpr std::size_t kLength = 19;

  ClockFields t;
  for (const Field& f : kFields) {
    if (!ReadDigits(text, f.pos, f.width, t.*f.member)) return FailParse(std::string(kExpectedForm));
    const std::size_t after = f.pos + f.width;
    if (f.separator != '\0' && (after >= text.size() || text[after] != f.separator)) {
      return FailParse(std::string(kExpectedForm));
    }
  }
  ParsedInstant result;
  // The loop has read the seconds at 17 and 18, so the text has at least 19 characters and substr
  // cannot throw; at exactly 19 it gives an empty text.
  if (!ReadOffset(text.substr(kLength), result.offsetSeconds, result.error)) return result;

  if (t.year < 1) return FailParse("year " + std::to_string(t.year) + " is not in the calendar");
  if (t.month < 1 || t.month > 12) return FailParse("month " + std::to_string(t.month) + " is not 1-12");
  // The month must be checked before this line, as DaysInMonth is asked about it. For 2023-02-29
  // the message is "day 29 does not exist in 2023-02".
  if (t.day < 1 || t.day > DaysInMonth(t.year, t.month)) {
    return FailParse("day " + std::to_string(t.day) + " does not exist in " + std::to_string(t.year) + "-" +
                     TwoDigits(t.month));
  }
  if (t.hour > 23) return FailParse("hour " + std::to_string(t.hour) + " is not 0-23");
  if (t.minute > 59) return FailParse("minute " + std::to_string(t.minute) + " is not 0-59");
  if (t.second > 59) return FailParse("second " + std::to_string(t.second) + " is not 0-59");

  result.ok = true;
  result.fields = t;
  return result;
}

ResolvedInstant ResolveInstant(const ParsedInstant& parsed, LocalOffsetFunction localOffsetAt) {
  if (!parsed.ok) return FailResolve(parsed.error);
  // The written fields counted as if they were UTC; taking the offset away gives the true UTC
  // second. For 09:00:00+09:00 that is 09:00 less 32400 seconds, 00:00 UTC.
  const std::int64_t wall = SecondsFromCivil(parsed.fields);
  ResolvedInstant result;
  if (parsed.offsetSeconds) {
    result.offsetSeconds = *parsed.offsetSeconds;
    result.utcSeconds = wall - result.offsetSeconds;
  } else {
    // The zone's offsets a day either side: a local time is one of the two
    // readings they give, or none when the clocks skipped it. Every zone
    // changes its offset at most once in two days.
    const std::optional<int> before = localOffsetAt(wall - kSecondsPerDay);
    const std::optional<int> after = localOffsetAt(wall + kSecondsPerDay);
    if (!before || !after) return FailResolve("the local time zone cannot be read for this date");
    bool found = false;
    for (const int offset : {*before, *after}) {
      // A candidate counts only if the zone really had that offset at the UTC second it leads to.
      // Take clocks going from +1 h to +2 h at 01:00 UTC and a local time of 02:30: +1 h leads to
      // 01:30 UTC, where +2 h holds, and +2 h leads to 00:30 UTC, where +1 h holds, so neither
      // fits.
      const std::int64_t utc = wall - offset;
      const std::optional<int> actual = localOffsetAt(utc);
      if (!actual || *actual != offset) continue;
      // Passed through twice (the hour repeated in autumn): the first.
      if (!found || utc < result.utcSeconds) {
        result.utcSeconds = utc;
        result.offsetSeconds = offset;
      }
      found = true;
    }
    if (!found) return FailResolve("this local time does not exist: the clocks skip it in the local time zone");
  }

  // The year is tested on the UTC+9 clock, not as written: 9999-12-31T16:00:00Z reads
  // 10000-01-01T01:00:00 there and is refused.
  const ClockFields clock = ProgramClockAt(result.utcSeconds);
  if (clock.year < kFirstYear || clock.year > kLastYear) {
    return FailResolve("its UTC+9 clock reading " + FormatInstant(clock) + " is outside the years " +
                       std::to_string(kFirstYear) + "-" + std::to_string(kLastYear) +
                       " (the Gregorian calendar rule starts in 1583)");
  }
  result.ok = true;
  return result;
}

ResolvedInstant ReadInstant(std::string_view text, LocalOffsetFunction localOffsetAt) {
  return ResolveInstant(ParseInstant(text), localOffsetAt);
}

std::string FormatInstant(const ClockFields& t) {
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d", t.year, t.month, t.day, t.hour,
                t.minute, t.second);
  return buffer;
}

std::string FormatInstant(const ClockFields& t, int offsetSeconds) {
  if (offsetSeconds == 0) return FormatInstant(t) + "Z";
  // The sign is written apart, since / and % of a negative number would give negative parts. An
  // offset of -2670 splits into 0 h, 44 min and 30 s and is written "-00:44:30".
  const int magnitude = std::abs(offsetSeconds);
  // Offsets with seconds (local mean time, Monrovia until 1972) show them:
  // cut to the minute, the local time and the UTC one would not agree.
  return FormatInstant(t) + (offsetSeconds < 0 ? "-" : "+") + TwoDigits(magnitude / 3600) + ":" +
         TwoDigits(magnitude % 3600 / 60) + (magnitude % 60 != 0 ? ":" + TwoDigits(magnitude % 60) : "");
}

}  // namespace quillomere::cli
