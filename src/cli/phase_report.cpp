#include "cli/phase_report.h"

#include <charconv>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "cli/instant.h"
#include "phase/civil_time.h"
#include "phase/moon_events.h"

namespace quillomere::cli {

namespace {

// The writers below fill a buffer on the stack without snprintf, and each
// report reaches its string in one append: a batch writes hundreds of
// thousands of reports, and formatting them cost as much as the computation.
// A report takes under 512 bytes: each number at most 24 characters, each
// instant 25, the cursor file's name a dozen.
class Writer {
 public:
  void Put(std::string_view text) {
    std::memcpy(p_, text.data(), text.size());
    p_ += text.size();
  }
  void Put(char c) { *p_++ = c; }

  // printf's "%.17g": the shortest form that reads back to the same double
  // would be shorter, but the output keeps its 17 digits.
  void Number(double value) { p_ = std::to_chars(p_, p_ + 32, value, std::chars_format::general, 17).ptr; }
  // printf's "%.<decimals>f" (for values below 1e6).
  void Fixed(double value, int decimals) {
    p_ = std::to_chars(p_, p_ + 32, value, std::chars_format::fixed, decimals).ptr;
  }
  // printf's "%0<width>d" for a value >= 0.
  void Padded(int value, int width) {
    if (width == 2 && value < 100) return TwoDigits(value);
    if (width == 4 && value < 10000) {
      TwoDigits(value / 100);
      return TwoDigits(value % 100);
    }
    char digits[16];
    const char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    for (std::ptrdiff_t n = end - digits; n < width; ++n) *p_++ = '0';
    Put(std::string_view(digits, static_cast<std::size_t>(end - digits)));
  }
  void TwoDigits(int value) {
    *p_++ = static_cast<char>('0' + value / 10);
    *p_++ = static_cast<char>('0' + value % 10);
  }
  void Int(int value) { p_ = std::to_chars(p_, p_ + 16, value).ptr; }

  // FormatInstant (cli/instant.h).
  void Instant(const ClockFields& t) {
    Padded(t.year, 4);
    Put('-');
    Padded(t.month, 2);
    Put('-');
    Padded(t.day, 2);
    Put('T');
    Padded(t.hour, 2);
    Put(':');
    Padded(t.minute, 2);
    Put(':');
    Padded(t.second, 2);
  }
  void Instant(const ClockFields& t, int offsetSeconds) {
    Instant(t);
    if (offsetSeconds == 0) {
      Put('Z');
      return;
    }
    const int magnitude = std::abs(offsetSeconds);
    // Offsets with seconds (local mean time, Monrovia until 1972) show them:
    // cut to the minute, the local time and the UTC one would not agree.
    Put(offsetSeconds < 0 ? '-' : '+');
    Padded(magnitude / 3600, 2);
    Put(':');
    Padded(magnitude % 3600 / 60, 2);
    if (magnitude % 60 != 0) {
      Put(':');
      Padded(magnitude % 60, 2);
    }
  }

  void AppendTo(std::string& out) const { out.append(buffer_, static_cast<std::size_t>(p_ - buffer_)); }

 private:
  char buffer_[1024];
  char* p_ = buffer_;
};

const char* HemisphereName(Hemisphere hemisphere) {
  return hemisphere == Hemisphere::kSouth ? "south" : "north";
}

// The event in the machine's local time, "2026-12-24T09:28:17+09:00".
void PutLocal(Writer& w, const MoonEvent& e) {
  const ClockFields local = CivilFromSeconds(e.utcSeconds + e.localOffsetSeconds);
  if (local.year > kLastYear) {
    w.Put("none before the year 10000");
  } else {
    w.Instant(local, e.localOffsetSeconds);
  }
}

// The event in UTC as a JSON value: "2026-12-24T00:28:17Z" or null.
void PutJsonUtc(Writer& w, const MoonEvent& e) {
  const ClockFields utc = CivilFromSeconds(e.utcSeconds);
  if (utc.year > kLastYear) {
    w.Put("null");
    return;
  }
  w.Put('"');
  w.Instant(utc, 0);
  w.Put('"');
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
  Writer w;
  w.Put("Instant:      ");
  w.Instant(CivilFromSeconds(r.utcSeconds + r.shownOffsetSeconds), r.shownOffsetSeconds);
  w.Put(" (");
  w.Instant(CivilFromSeconds(r.utcSeconds), 0);
  w.Put(")\nClock read:   ");
  w.Instant(r.programClock);
  w.Put(" (UTC+9, the clock the computation takes)\nIllumination: ");
  w.Fixed(100 * s.illumination, 4);
  w.Put(" % (shown as ");
  w.Int(s.percent);
  w.Put(" %)\nPhase:        ");
  w.Put(s.waxing ? "waxing" : "waning");
  w.Put("\nElongation:   ");
  w.Fixed(s.elongation, 3);
  w.Put(" deg\nHemisphere:   ");
  w.Put(HemisphereName(r.hemisphere));
  if (!r.hemisphereSource.empty()) {
    w.Put(" (");
    w.Put(r.hemisphereSource);
    w.Put(')');
  }
  w.Put("\nCursor file:  ");
  w.Put(r.cursorFile.empty() ? std::string_view("(none)") : r.cursorFile);
  w.Put("\nNext full Moon: ");
  PutLocal(w, r.nextFullMoon);
  w.Put("\nNext new Moon:  ");
  PutLocal(w, r.nextNewMoon);
  w.Put('\n');
  w.AppendTo(out);
}

std::string FormatText(const PhaseReport& report) {
  std::string out;
  AppendText(report, out);
  return out;
}

void AppendJson(const PhaseReport& r, std::string& out) {
  const PhaseQuantities& s = r.phase;
  Writer w;
  w.Put("{\"instant\":\"");
  w.Instant(r.programClock);
  w.Put("\",\"utc\":\"");
  w.Instant(CivilFromSeconds(r.utcSeconds), 0);
  w.Put("\",\"julianDay0\":");
  w.Number(s.julianDay0);
  w.Put(",\"centuries\":");
  w.Number(s.centuries);
  w.Put(",\"sunLongitude\":");
  w.Number(s.sunLongitude);
  w.Put(",\"moonLongitude\":");
  w.Number(s.moonLongitude);
  w.Put(",\"elongation\":");
  w.Number(s.elongation);
  w.Put(",\"illumination\":");
  w.Number(s.illumination);
  w.Put(",\"percent\":");
  w.Int(s.percent);
  w.Put(s.waxing ? ",\"waxing\":true" : ",\"waxing\":false");
  w.Put(",\"hemisphere\":\"");
  w.Put(HemisphereName(r.hemisphere));
  w.Put("\",\"cursorFile\":\"");
  w.Put(r.cursorFile);
  w.Put("\",\"nextFullMoon\":");
  PutJsonUtc(w, r.nextFullMoon);
  w.Put(",\"nextNewMoon\":");
  PutJsonUtc(w, r.nextNewMoon);
  w.Put("}\n");
  w.AppendTo(out);
}

std::string FormatJson(const PhaseReport& report) {
  std::string out;
  AppendJson(report, out);
  return out;
}

}  // namespace quillomere::cli
