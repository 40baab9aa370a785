#pragma once

#include <string>

#include "phase/tick_pipeline.h"

// The phase as one line of text, for the tray icon's title, its tip and the
// first (disabled) line of its menu. Kept to this one function so that the
// shared tip text can take its place without touching the callers.

namespace quillomere::linux_shell {

// "79 % 満ちていく月" while waxing, "79 % 欠けていく月" while waning.
std::string PhaseLine(const PhaseQuantities& phase);

}  // namespace quillomere::linux_shell
