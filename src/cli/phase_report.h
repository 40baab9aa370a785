#pragma once

#include <string>

#include "phase/clock_fields.h"
#include "phase/tick_pipeline.h"

// The tray program's pipeline and band table for one instant,
// and the two ways the command prints it.

namespace quillomere::cli {

struct PhaseReport {
  std::string instant;     // as given
  PhaseQuantities phase;   // what the tick computes
  std::string cursorFile;  // bare name of the band's file, as the pointer shows it
};

PhaseReport ComputeReport(const std::string& instant, const ClockFields& local);

// A few readable lines, ending in a newline.
std::string FormatText(const PhaseReport& report);

// One JSON object on one line, ending in a newline; numbers with 17
// significant digits so that they read back to the same doubles.
std::string FormatJson(const PhaseReport& report);

}  // namespace quillomere::cli
