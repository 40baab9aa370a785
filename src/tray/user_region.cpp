#include "tray/user_region.h"

#include <windows.h>

#include "cursor/hemisphere.h"

namespace quillomere::tray {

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

Hemisphere UserHemisphere() { return HemisphereOfNation(UserNationIso2().data()); }

}  // namespace quillomere::tray
