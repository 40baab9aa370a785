#pragma once

#include "cursor/phase_cursor.h"

// The user's region, read fresh on each call (it changes while the program
// runs): on Windows the region setting, on Linux the territory of the
// locale. The shells and quillomere-phase take the hemisphere from here, so
// the command's default is the program's on each system.

namespace quillomere::platform {

// South when the user's nation is one where most people live south of the
// equator, north otherwise and whenever the region cannot be read.
Hemisphere UserHemisphere();

}  // namespace quillomere::platform
