#pragma once

#include <string>

#include "cursor/phase_cursor.h"

// The user's region setting, read fresh on each call (it changes while the
// program runs).

namespace quillomere::tray {

// The ISO 3166 two-letter code of the user's nation; empty when none is set
// or the system cannot tell.
std::string UserNationIso2();

// South when the user's nation is one where most people live south of the
// equator, north otherwise and whenever the region cannot be read.
Hemisphere UserHemisphere();

}  // namespace quillomere::tray
