#pragma once

#include "cursor/phase_cursor.h"

// The user's hemisphere, read fresh on each call (it changes while the
// program runs). On Windows from the region setting; on Linux from the
// place of the time zone, else the territory of the locale. The shells and
// quillomere-phase take it from here, so the command's default is the
// program's on each system.

namespace quillomere::platform {

// The hemisphere and, in words for a report, where it came from ("time zone
// Australia/Sydney", "region AU"). Kept off the heap, as everything in
// quillomere.exe; a longer source is cut.
struct HemisphereReading {
  Hemisphere hemisphere = Hemisphere::kNorth;
  char source[96] = {};
};

HemisphereReading ReadUserHemisphere();

// South when the user is south of the equator as above, north otherwise and
// whenever nothing tells.
inline Hemisphere UserHemisphere() { return ReadUserHemisphere().hemisphere; }

}  // namespace quillomere::platform
