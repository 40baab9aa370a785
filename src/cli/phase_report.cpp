#include "cli/phase_report.h"

#include <cstdio>

#include "cli/instant.h"
#include "phase/civil_time.h"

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

}  // namespace

PhaseReport ComputeReport(std::int64_t utcSeconds, int shownOffsetSeconds, Hemisphere hemisphere) {
  PhaseReport report;
  report.utcSeconds = utcSeconds;
  report.shown = FormatInstant(CivilFromSeconds(utcSeconds + shownOffsetSeconds), shownOffsetSeconds);
  report.programClock = ProgramClockFromUtc(CivilFromSeconds(utcSeconds));
  report.hemisphere = hemisphere;
  report.phase = UpdatePhase(report.programClock);
  report.cursorFile = std::string(PhaseCursorFile(report.phase.percent, report.phase.waxing, hemisphere));
  return report;
}

std::string FormatText(const PhaseReport& r) {
  const PhaseQuantities& s = r.phase;
  char buffer[768];
  std::snprintf(buffer, sizeof buffer,
                "Instant:      %s (%s)\n"
                "Clock read:   %s (UTC+9, the clock the computation takes)\n"
                "Illumination: %.4f %% (shown as %d %%)\n"
                "Phase:        %s\n"
                "Elongation:   %.3f deg\n"
                "Hemisphere:   %s\n"
                "Cursor file:  %s\n",
                r.shown.c_str(), FormatInstant(CivilFromSeconds(r.utcSeconds), 0).c_str(),
                FormatInstant(r.programClock).c_str(), 100 * s.illumination, s.percent,
                s.waxing ? "waxing" : "waning", s.elongation, HemisphereName(r.hemisphere),
                r.cursorFile.empty() ? "(none)" : r.cursorFile.c_str());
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
  out += ",\"cursorFile\":\"" + r.cursorFile + "\"}\n";
  return out;
}

}  // namespace quillomere::cli
