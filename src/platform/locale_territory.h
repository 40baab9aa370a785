#pragma once

#include <string>
#include <string_view>

// The territory of a POSIX locale name, where the user's region is read from
// on Linux (en_AU.UTF-8 -> AU): Linux has no separate region setting, and the
// locale is what the user picked for their country's conventions.

namespace quillomere::platform {

// The territory of a POSIX locale name, language[_territory][.codeset][@modifier]:
// two letters, upper case; empty for "C", "POSIX" and anything without one.
std::string LocaleTerritory(std::string_view locale);

// The first set of LC_ALL, LC_MESSAGES and LANG, the order in which the C
// library picks a locale for messages. Null values count as unset.
std::string_view EffectiveLocale(const char* lcAll, const char* lcMessages, const char* lang);

}  // namespace quillomere::platform
