#include "cli/phase_report.h"

#include <cstdio>

#include "cursor/cursor_system.h"

namespace quillomere::cli {

namespace {

class FixedClock final : public LocalClock {
 public:
  explicit FixedClock(const LocalDateTime& instant) : instant_(instant) {}
  LocalDateTime Now() const override { return instant_; }

 private:
  LocalDateTime instant_;
};

// Stands in for the system: every file "loads", and the name of the one the
// tick made the arrow is kept.
class NamingCursorSystem final : public CursorSystem {
 public:
  CursorHandle LoadCursorFile(std::string_view bareName) override {
    lastLoaded_ = std::string(bareName);
    return this;
  }
  bool SetSystemArrow(CursorHandle) override {
    installed_ = lastLoaded_;
    return true;
  }
  void DestroyCursor(CursorHandle) override {}
  void ReloadCursorScheme() override {}

  const std::string& installed() const { return installed_; }

 private:
  std::string lastLoaded_;
  std::string installed_;
};

std::string Number(double value) {
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.17g", value);
  return buffer;
}

}  // namespace

PhaseReport ComputeReport(const std::string& instant, const LocalDateTime& local) {
  PhaseReport report;
  report.instant = instant;
  NamingCursorSystem cursors;
  OnTick(report.state, FixedClock(local), cursors);
  report.cursorFile = cursors.installed();
  return report;
}

std::string FormatText(const PhaseReport& r) {
  const PhaseState& s = r.state;
  const bool waxing = s.elongation < 180;
  char buffer[512];
  std::snprintf(buffer, sizeof buffer,
                "Instant:      %s (local time, read as UTC+9)\n"
                "Illumination: %.4f %% (shown as %d %%)\n"
                "Phase:        %s\n"
                "Elongation:   %.3f deg\n"
                "Cursor file:  %s\n",
                r.instant.c_str(), 100 * s.illumination, s.percent, waxing ? "waxing" : "waning",
                s.elongation, r.cursorFile.empty() ? "(none)" : r.cursorFile.c_str());
  return buffer;
}

std::string FormatJson(const PhaseReport& r) {
  const PhaseState& s = r.state;
  std::string out = "{\"instant\":\"" + r.instant + "\"";
  out += ",\"julianDay0\":" + Number(s.julianDay0);
  out += ",\"centuries\":" + Number(s.centuries);
  out += ",\"sunLongitude\":" + Number(s.sunLongitude);
  out += ",\"moonLongitude\":" + Number(s.moonLongitude);
  out += ",\"elongation\":" + Number(s.elongation);
  out += ",\"illumination\":" + Number(s.illumination);
  out += ",\"percent\":" + std::to_string(s.percent);
  out += std::string(",\"waxing\":") + (s.elongation < 180 ? "true" : "false");
  out += ",\"cursorFile\":\"" + r.cursorFile + "\"}\n";
  return out;
}

}  // namespace quillomere::cli
