#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "cli/instant.h"
#include "cursor/phase_cursor.h"
#include "phase/clock_fields.h"
#include "phase/tick_pipeline.h"

// The tray program's pipeline and band table for one instant, and the two
// ways the command prints it.

namespace quillomere::cli {

// A full or new Moon: when, and how the user's machine shows it.
struct MoonEvent {
  std::int64_t utcSeconds = 0;
  int localOffsetSeconds = 0;  // the machine's offset at that instant (0 if unknown)
};

struct PhaseReport {
  std::int64_t utcSeconds = 0;
  int shownOffsetSeconds = 0;  // the instant is shown in the user's own terms, at this offset
  ClockFields programClock;   // the UTC+9 reading the computation took
  Hemisphere hemisphere = Hemisphere::kNorth;
  std::string hemisphereSource;  // for the text report: "time zone Australia/Sydney"; empty: not said
  PhaseQuantities phase;
  std::string_view cursorFile;  // bare name of the band's file, as the pointer shows it
  MoonEvent nextFullMoon;     // strictly after the instant (phase/moon_events.h)
  MoonEvent nextNewMoon;
};

// The report for a UTC instant, shown to the user at the given offset; the
// next full and new Moon are shown in the machine's local time, at the
// offset localOffsetAt gives for each (daylight saving may differ from the
// instant's).
PhaseReport ComputeReport(std::int64_t utcSeconds, int shownOffsetSeconds, Hemisphere hemisphere,
                          LocalOffsetFunction localOffsetAt);

// The same with the next full and new Moon already known (a batch keeps them
// between lines): they must be those ComputeReport would find.
PhaseReport ComputeReport(std::int64_t utcSeconds, int shownOffsetSeconds, Hemisphere hemisphere,
                          const MoonEvent& nextFullMoon, const MoonEvent& nextNewMoon);

// The event as ComputeReport gives it: when, and the machine's offset then.
MoonEvent MakeEvent(std::int64_t utcSeconds, LocalOffsetFunction localOffsetAt);

// A few readable lines, ending in a newline.
std::string FormatText(const PhaseReport& report);
void AppendText(const PhaseReport& report, std::string& out);

// One JSON object on one line, ending in a newline; numbers with 17
// significant digits so that they read back to the same doubles. The next
// full and new Moon are UTC instants ("...Z"), or null past 9999-12-31,
// which a four-digit year cannot show (only from the last month of 9999).
std::string FormatJson(const PhaseReport& report);
void AppendJson(const PhaseReport& report, std::string& out);

}  // namespace quillomere::cli
