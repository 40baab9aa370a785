#pragma once

#include <cstdint>
#include <string>

#include "cursor/phase_cursor.h"
#include "phase/clock_fields.h"
#include "phase/tick_pipeline.h"

// The tray program's pipeline and band table for one instant, and the two
// ways the command prints it.

namespace quillomere::cli {

struct PhaseReport {
  std::string shown;          // the instant in the user's own terms, with its offset
  std::int64_t utcSeconds = 0;
  ClockFields programClock;   // the UTC+9 reading the computation took
  Hemisphere hemisphere = Hemisphere::kNorth;
  PhaseQuantities phase;
  std::string cursorFile;     // bare name of the band's file, as the pointer shows it
};

// The report for a UTC instant, shown to the user at the given offset.
PhaseReport ComputeReport(std::int64_t utcSeconds, int shownOffsetSeconds, Hemisphere hemisphere);

// A few readable lines, ending in a newline.
std::string FormatText(const PhaseReport& report);

// One JSON object on one line, ending in a newline; numbers with 17
// significant digits so that they read back to the same doubles.
std::string FormatJson(const PhaseReport& report);

}  // namespace quillomere::cli
