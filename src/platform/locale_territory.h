#pragma once

#include <string>
#include <string_view>

#include "tip/phase_tip.h"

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

// The language the user reads, as gettext picks it: the locale for messages
// above, then LANGUAGE's first entry in its place unless that locale is "C"
// or "POSIX" (where gettext ignores LANGUAGE). Japanese for "ja" and its
// variants (ja_JP.UTF-8, ja_JP.eucJP), English for every other language and
// for none.
TipLanguage MessagesLanguage(const char* lcAll, const char* lcMessages, const char* lang, const char* language);

}  // namespace quillomere::platform
