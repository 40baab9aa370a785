#pragma once

#include <string_view>

#include "cursor/cursor_system.h"
#include "phase/tick_pipeline.h"

// The phase as the mouse pointer: whole percent -> band -> cursor file ->
// the system's normal arrow.

namespace quillomere {

inline constexpr std::string_view kDefaultCursorFile = "default.cur";

// The band table: the bare name of the cursor file for a whole percent
// (0..100) and an elongation (below 180 waxing, 180 or more waning). Empty
// when no band holds.
std::string_view PhaseCursorFile(int percent, double elongation);

// Last step of the pipeline: installs the band's file whenever the whole
// percent differs from that of the last change.
void ApplyPhaseCursor(PhaseState& state, CursorSystem& cursors);

// Loads the named file and makes it the system's arrow. Returns whether the
// system took it; a file that cannot be loaded or a handle the system refuses
// installs nothing and leaks nothing.
bool InstallCursorFile(PhaseState& state, CursorSystem& cursors, std::string_view bareName);

// Installs the file for the percent already computed, if any: the pointer
// after the system has dropped it (cursor scheme reloaded, display changed).
bool ReinstallPhaseCursor(PhaseState& state, CursorSystem& cursors);

// Puts the default arrow back at exit; when "default.cur" cannot be
// installed, reloads the user's own cursor scheme instead.
void RestoreDefaultCursor(PhaseState& state, CursorSystem& cursors);

}  // namespace quillomere
