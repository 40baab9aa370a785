#include "cli/phase_report.h"

#include <cstdio>

#include "cursor/phase_cursor.h"

namespace quillomere::cli {

namespace {

std::string Number(double value) {
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.17g", value);
  return buffer;
}

}  // namespace

PhaseReport ComputeReport(const std::string& instant, const ClockFields& local) {
  PhaseReport report;
  report.instant = instant;
  report.phase = UpdatePhase(local);
  report.cursorFile = std::string(PhaseCursorFile(report.phase.percent, report.phase.waxing));
  return report;
}

std::string FormatText(const PhaseReport& r) {
  const PhaseQuantities& s = r.phase;
  char buffer[512];
  std::snprintf(buffer, sizeof buffer,
                "Instant:      %s (local time, read as UTC+9)\n"
                "Illumination: %.4f %% (shown as %d %%)\n"
                "Phase:        %s\n"
                "Elongation:   %.3f deg\n"
                "Cursor file:  %s\n",
                r.instant.c_str(), 100 * s.illumination, s.percent, s.waxing ? "waxing" : "waning",
                s.elongation, r.cursorFile.empty() ? "(none)" : r.cursorFile.c_str());
  return buffer;
}

std::string FormatJson(const PhaseReport& r) {
  const PhaseQuantities& s = r.phase;
  std::string out = "{\"instant\":\"" + r.instant + "\"";
  out += ",\"julianDay0\":" + Number(s.julianDay0);
  out += ",\"centuries\":" + Number(s.centuries);
  out += ",\"sunLongitude\":" + Number(s.sunLongitude);
  out += ",\"moonLongitude\":" + Number(s.moonLongitude);
  out += ",\"elongation\":" + Number(s.elongation);
  out += ",\"illumination\":" + Number(s.illumination);
  out += ",\"percent\":" + std::to_string(s.percent);
  out += std::string(",\"waxing\":") + (s.waxing ? "true" : "false");
  out += ",\"cursorFile\":\"" + r.cursorFile + "\"}\n";
  return out;
}

}  // namespace quillomere::cli
