#include "cli/phase_report.h"

#include <charconv>
#include <cstdlib>
#include <optional>

#include "cli/instant.h"
#include "phase/civil_time.h"
#include "phase/moon_events.h"

namespace quillomere::cli {

namespace {

// The writers below append to one growing string without snprintf: a batch
// writes hundreds of thousands of reports, and formatting cost as much as the
// computation.

// printf's "%.17g": the shortest form that reads back to the same double
// would be shorter, but the output keeps its 17 digits.
void AppendNumber(std::string& out, double value) {
  char buffer[32];
  const std::to_chars_result r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 17);
  out.append(buffer, r.ptr);
}

// printf's "%.<decimals>f".
void AppendFixed(std::string& out, double value, int decimals) {
  char buffer[64];
  const std::to_chars_result r =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  out.append(buffer, r.ptr);
}

// printf's "%0<width>d" for a value >= 0.
void AppendPadded(std::string& out, int value, std::size_t width) {
  char buffer[16];
  const std::to_chars_result r = std::to_chars(buffer, buffer + sizeof buffer, value);
  const std::size_t length = static_cast<std::size_t>(r.ptr - buffer);
  if (length < width) out.append(width - length, '0');
  out.append(buffer, length);
}

void AppendInt(std::string& out, int value) { AppendPadded(out, value, 0); }

// FormatInstant (cli/instant.h), appended.
void AppendInstant(std::string& out, const ClockFields& t) {
  AppendPadded(out, t.year, 4);
  out += '-';
  AppendPadded(out, t.month, 2);
  out += '-';
  AppendPadded(out, t.day, 2);
  out += 'T';
  AppendPadded(out, t.hour, 2);
  out += ':';
  AppendPadded(out, t.minute, 2);
  out += ':';
  AppendPadded(out, t.second, 2);
}

void AppendInstant(std::string& out, const ClockFields& t, int offsetSeconds) {
  AppendInstant(out, t);
  if (offsetSeconds == 0) {
    out += 'Z';
    return;
  }
  const int magnitude = std::abs(offsetSeconds);
  // Offsets with seconds (local mean time before 1900) show their minutes.
  out += offsetSeconds < 0 ? '-' : '+';
  AppendPadded(out, magnitude / 3600, 2);
  out += ':';
  AppendPadded(out, magnitude % 3600 / 60, 2);
}

const char* HemisphereName(Hemisphere hemisphere) {
  return hemisphere == Hemisphere::kSouth ? "south" : "north";
}

// The event in the machine's local time, "2026-12-24T09:28:17+09:00".
void AppendLocal(std::string& out, const MoonEvent& e) {
  const ClockFields local = CivilFromSeconds(e.utcSeconds + e.localOffsetSeconds);
  if (local.year > kLastYear) {
    out += "none before the year 10000";
  } else {
    AppendInstant(out, local, e.localOffsetSeconds);
  }
}

// The event in UTC as a JSON value: "2026-12-24T00:28:17Z" or null.
void AppendJsonUtc(std::string& out, const MoonEvent& e) {
  const ClockFields utc = CivilFromSeconds(e.utcSeconds);
  if (utc.year > kLastYear) {
    out += "null";
    return;
  }
  out += '"';
  AppendInstant(out, utc, 0);
  out += '"';
}

}  // namespace

MoonEvent MakeEvent(std::int64_t utcSeconds, LocalOffsetFunction localOffsetAt) {
  const std::optional<int> offset = localOffsetAt(utcSeconds);
  return {utcSeconds, offset ? *offset : 0};
}

PhaseReport ComputeReport(std::int64_t utcSeconds, int shownOffsetSeconds, Hemisphere hemisphere,
                          LocalOffsetFunction localOffsetAt) {
  return ComputeReport(utcSeconds, shownOffsetSeconds, hemisphere, MakeEvent(NextFullMoon(utcSeconds), localOffsetAt),
                       MakeEvent(NextNewMoon(utcSeconds), localOffsetAt));
}

PhaseReport ComputeReport(std::int64_t utcSeconds, int shownOffsetSeconds, Hemisphere hemisphere,
                          const MoonEvent& nextFullMoon, const MoonEvent& nextNewMoon) {
  PhaseReport report;
  report.utcSeconds = utcSeconds;
  report.shownOffsetSeconds = shownOffsetSeconds;
  report.programClock = ProgramClockAt(utcSeconds);
  report.hemisphere = hemisphere;
  report.phase = UpdatePhase(report.programClock);
  report.cursorFile = PhaseCursorFile(report.phase.percent, report.phase.waxing, hemisphere);
  report.nextFullMoon = nextFullMoon;
  report.nextNewMoon = nextNewMoon;
  return report;
}

void AppendText(const PhaseReport& r, std::string& out) {
  const PhaseQuantities& s = r.phase;
  out += "Instant:      ";
  AppendInstant(out, CivilFromSeconds(r.utcSeconds + r.shownOffsetSeconds), r.shownOffsetSeconds);
  out += " (";
  AppendInstant(out, CivilFromSeconds(r.utcSeconds), 0);
  out += ")\nClock read:   ";
  AppendInstant(out, r.programClock);
  out += " (UTC+9, the clock the computation takes)\nIllumination: ";
  AppendFixed(out, 100 * s.illumination, 4);
  out += " % (shown as ";
  AppendInt(out, s.percent);
  out += " %)\nPhase:        ";
  out += s.waxing ? "waxing" : "waning";
  out += "\nElongation:   ";
  AppendFixed(out, s.elongation, 3);
  out += " deg\nHemisphere:   ";
  out += HemisphereName(r.hemisphere);
  out += "\nCursor file:  ";
  if (r.cursorFile.empty()) {
    out += "(none)";
  } else {
    out += r.cursorFile;
  }
  out += "\nNext full Moon: ";
  AppendLocal(out, r.nextFullMoon);
  out += "\nNext new Moon:  ";
  AppendLocal(out, r.nextNewMoon);
  out += '\n';
}

std::string FormatText(const PhaseReport& report) {
  std::string out;
  AppendText(report, out);
  return out;
}

void AppendJson(const PhaseReport& r, std::string& out) {
  const PhaseQuantities& s = r.phase;
  out += "{\"instant\":\"";
  AppendInstant(out, r.programClock);
  out += "\",\"utc\":\"";
  AppendInstant(out, CivilFromSeconds(r.utcSeconds), 0);
  out += "\",\"julianDay0\":";
  AppendNumber(out, s.julianDay0);
  out += ",\"centuries\":";
  AppendNumber(out, s.centuries);
  out += ",\"sunLongitude\":";
  AppendNumber(out, s.sunLongitude);
  out += ",\"moonLongitude\":";
  AppendNumber(out, s.moonLongitude);
  out += ",\"elongation\":";
  AppendNumber(out, s.elongation);
  out += ",\"illumination\":";
  AppendNumber(out, s.illumination);
  out += ",\"percent\":";
  AppendInt(out, s.percent);
  out += s.waxing ? ",\"waxing\":true" : ",\"waxing\":false";
  out += ",\"hemisphere\":\"";
  out += HemisphereName(r.hemisphere);
  out += "\",\"cursorFile\":\"";
  out += r.cursorFile;
  out += "\",\"nextFullMoon\":";
  AppendJsonUtc(out, r.nextFullMoon);
  out += ",\"nextNewMoon\":";
  AppendJsonUtc(out, r.nextNewMoon);
  out += "}\n";
}

std::string FormatJson(const PhaseReport& report) {
  std::string out;
  AppendJson(report, out);
  return out;
}

}  // namespace quillomere::cli
