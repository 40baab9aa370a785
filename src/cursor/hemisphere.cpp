#include "cursor/hemisphere.h"

#include <algorithm>
#include <array>

namespace quillomere {

namespace {

// Nations, territories included, where most people live south of the
// equator; kept sorted. Straddling nations by where their people are:
// Brazil, Ecuador, Indonesia, Kenya and both Congos south; Colombia, Gabon,
// Kiribati, Somalia, Sao Tome and Principe and Uganda north.
constexpr std::array<std::string_view, 61> kSouthernNations = {
    "AO", "AQ", "AR", "AS", "AU", "BI", "BO", "BR", "BV", "BW", "CC", "CD", "CG", "CK", "CL", "CX",
    "EC", "FJ", "FK", "GS", "HM", "ID", "IO", "KE", "KM", "LS", "MG", "MU", "MW", "MZ", "NA", "NC",
    "NF", "NR", "NU", "NZ", "PE", "PF", "PG", "PN", "PY", "RE", "RW", "SB", "SC", "SH", "SZ", "TF",
    "TK", "TL", "TO", "TV", "TZ", "UY", "VU", "WF", "WS", "YT", "ZA", "ZM", "ZW",
};

constexpr bool IsSorted() {
  for (std::size_t i = 1; i < kSouthernNations.size(); ++i) {
    if (!(kSouthernNations[i - 1] < kSouthernNations[i])) return false;
  }
  return true;
}
static_assert(IsSorted(), "the nations are looked up by binary search");

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

Hemisphere HemisphereOfNation(std::string_view iso2) {
  if (iso2.size() != 2) return Hemisphere::kNorth;
  const char code[2] = {Upper(iso2[0]), Upper(iso2[1])};
  const std::string_view key(code, 2);
  return std::binary_search(kSouthernNations.begin(), kSouthernNations.end(), key) ? Hemisphere::kSouth
                                                                                    : Hemisphere::kNorth;
}

}  // namespace quillomere
