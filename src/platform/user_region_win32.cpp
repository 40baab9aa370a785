#include "platform/user_region.h"
#include "platform/zone_check.h"

#include <windows.h>

#include <array>

#include "cursor/hemisphere.h"

namespace quillomere::platform {

namespace {

// The ISO 3166 two-letter code of the user's nation, NUL-terminated (kept
// off the heap, as everything in quillomere.exe); empty when none is set or
// the system cannot tell.
using NationCode = std::array<char, 3>;

NationCode UserNationIso2() {
  // The nation, not its latitude: GEO_LATITUDE is a centroid, which says
  // little about where people live, and Wine answers 0 for every nation.
  const GEOID nation = ::GetUserGeoID(GEOCLASS_NATION);
  if (nation == GEOID_NOT_AVAILABLE) return {};
  wchar_t code[8] = {};
  const int length = ::GetGeoInfoW(nation, GEO_ISO2, code, static_cast<int>(std::size(code)), 0);
  NationCode iso2{};
  for (int i = 0; i + 1 < length && code[i] != L'\0'; ++i) {
    // Two ASCII letters or nothing: any other answer names no nation we know.
    if (code[i] > 0x7f || i + 1 >= static_cast<int>(iso2.size())) return {};
    iso2[static_cast<std::size_t>(i)] = static_cast<char>(code[i]);
  }
  return iso2;
}

}  // namespace

const char* UnknownTimeZone() { return nullptr; }

HemisphereReading ReadUserHemisphere() {
  HemisphereReading reading;
  const NationCode nation = UserNationIso2();
  reading.hemisphere = HemisphereOfNation(nation.data());
  const char* source = nation[0] != '\0' ? "region " : "no region set";
  std::size_t n = 0;
  for (const char* c = source; *c != '\0'; ++c) reading.source[n++] = *c;
  for (const char c : nation) {
    if (c == '\0') break;
    reading.source[n++] = c;
  }
  return reading;
}

}  // namespace quillomere::platform
