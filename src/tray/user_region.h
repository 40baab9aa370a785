#pragma once

#include <array>

#include "cursor/phase_cursor.h"

// The user's region setting, read fresh on each call (it changes while the
// program runs).

namespace quillomere::tray {

// The ISO 3166 two-letter code of the user's nation, NUL-terminated (kept
// off the heap, as everything in quillomere.exe); empty when none is set or
// the system cannot tell.
using NationCode = std::array<char, 3>;
NationCode UserNationIso2();

// South when the user's nation is one where most people live south of the
// equator, north otherwise and whenever the region cannot be read.
Hemisphere UserHemisphere();

}  // namespace quillomere::tray
