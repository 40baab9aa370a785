#include "cli/phase_report.h"

#include <cstdio>
#include <optional>

#include "cli/instant.h"
#include "phase/civil_time.h"
#include "phase/moon_events.h"

namespace quillomere::cli {

namespace {

std::string Number(double value) {
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.17g", value);
  return buffer;
}

const char* HemisphereName(Hemisphere hemisphere) {
  return hemisphere == Hemisphere::kSouth ? "south" : "north";
}

MoonEvent MakeEvent(std::int64_t utcSeconds, LocalOffsetFunction localOffsetAt) {
  const std::optional<int> offset = localOffsetAt(utcSeconds);
  return {utcSeconds, offset ? *offset : 0};
}

// The event in the machine's local time, "2026-12-24T09:28:17+09:00".
std::string LocalText(const MoonEvent& e) {
  const ClockFields local = CivilFromSeconds(e.utcSeconds + e.localOffsetSeconds);
  return local.year > kLastYear ? "none before the year 10000" : FormatInstant(local, e.localOffsetSeconds);
}

// The event in UTC as a JSON value: "2026-12-24T00:28:17Z" or null.
std::string JsonUtc(const MoonEvent& e) {
  const ClockFields utc = CivilFromSeconds(e.utcSeconds);
  return utc.year > kLastYear ? "null" : "\"" + FormatInstant(utc, 0) + "\"";
}

}  // namespace

PhaseReport ComputeReport(std::int64_t utcSeconds, int shownOffsetSeconds, Hemisphere hemisphere,
                          LocalOffsetFunction localOffsetAt) {
  PhaseReport report;
  report.utcSeconds = utcSeconds;
  report.shown = FormatInstant(CivilFromSeconds(utcSeconds + shownOffsetSeconds), shownOffsetSeconds);
  report.programClock = ProgramClockAt(utcSeconds);
  report.hemisphere = hemisphere;
  report.phase = UpdatePhase(report.programClock);
  report.cursorFile = std::string(PhaseCursorFile(report.phase.percent, report.phase.waxing, hemisphere));
  report.nextFullMoon = MakeEvent(NextFullMoon(utcSeconds), localOffsetAt);
  report.nextNewMoon = MakeEvent(NextNewMoon(utcSeconds), localOffsetAt);
  return report;
}

std::string FormatText(const PhaseReport& r) {
  const PhaseQuantities& s = r.phase;
  char buffer[1024];
  std::snprintf(buffer, sizeof buffer,
                "Instant:      %s (%s)\n"
                "Clock read:   %s (UTC+9, the clock the computation takes)\n"
                "Illumination: %.4f %% (shown as %d %%)\n"
                "Phase:        %s\n"
                "Elongation:   %.3f deg\n"
                "Hemisphere:   %s%s%s%s\n"
                "Cursor file:  %s\n"
                "Next full Moon: %s\n"
                "Next new Moon:  %s\n",
                r.shown.c_str(), FormatInstant(CivilFromSeconds(r.utcSeconds), 0).c_str(),
                FormatInstant(r.programClock).c_str(), 100 * s.illumination, s.percent,
                s.waxing ? "waxing" : "waning", s.elongation, HemisphereName(r.hemisphere),
                r.hemisphereSource.empty() ? "" : " (", r.hemisphereSource.c_str(),
                r.hemisphereSource.empty() ? "" : ")", r.cursorFile.empty() ? "(none)" : r.cursorFile.c_str(), LocalText(r.nextFullMoon).c_str(),
                LocalText(r.nextNewMoon).c_str());
  return buffer;
}

std::string FormatJson(const PhaseReport& r) {
  const PhaseQuantities& s = r.phase;
  std::string out = "{\"instant\":\"" + FormatInstant(r.programClock) + "\"";
  out += ",\"utc\":\"" + FormatInstant(CivilFromSeconds(r.utcSeconds), 0) + "\"";
  out += ",\"julianDay0\":" + Number(s.julianDay0);
  out += ",\"centuries\":" + Number(s.centuries);
  out += ",\"sunLongitude\":" + Number(s.sunLongitude);
  out += ",\"moonLongitude\":" + Number(s.moonLongitude);
  out += ",\"elongation\":" + Number(s.elongation);
  out += ",\"illumination\":" + Number(s.illumination);
  out += ",\"percent\":" + std::to_string(s.percent);
  out += std::string(",\"waxing\":") + (s.waxing ? "true" : "false");
  out += std::string(",\"hemisphere\":\"") + HemisphereName(r.hemisphere) + "\"";
  out += ",\"cursorFile\":\"" + r.cursorFile + "\"";
  out += ",\"nextFullMoon\":" + JsonUtc(r.nextFullMoon);
  out += ",\"nextNewMoon\":" + JsonUtc(r.nextNewMoon) + "}\n";
  return out;
}

}  // namespace quillomere::cli
