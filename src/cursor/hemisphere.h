#pragma once

#include <string_view>

#include "cursor/phase_cursor.h"

// The hemisphere a user sees the Moon from, taken from the user's region
// (a nation's ISO 3166 two-letter code), with no configuration.

namespace quillomere {

// South for the nations where most people live south of the equator; a
// nation that straddles it goes where most of its people are. North for
// every other code, and for an empty or unknown one (no region set, a call
// that failed). Letters in either case.
Hemisphere HemisphereOfNation(std::string_view iso2);

}  // namespace quillomere
