#pragma once

#include <string>

#include "phase/local_clock.h"
#include "phase/tick_pipeline.h"

// One run of the tray program's pipeline, on a fresh state, for one instant,
// and the two ways the command prints it.

namespace quillomere::cli {

struct PhaseReport {
  std::string instant;     // as given
  PhaseState state;        // after the tick
  std::string cursorFile;  // bare name of the file the tick installed
};

PhaseReport ComputeReport(const std::string& instant, const LocalDateTime& local);

// A few readable lines, ending in a newline.
std::string FormatText(const PhaseReport& report);

// One JSON object on one line, ending in a newline; numbers with 17
// significant digits so that they read back to the same doubles.
std::string FormatJson(const PhaseReport& report);

}  // namespace quillomere::cli
