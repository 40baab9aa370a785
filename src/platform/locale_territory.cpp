/*
 * Works on locale names as plain text, without asking the system about them. The region and the
 * language are both cut from the name, and the message language begins with the first variable
 * that is neither null nor empty.
 */
#include "platform/locale_territory.h"

namespace quillomere::platform {

namespace {

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

std::string LocaleTerritory(std::string_view locale) {
  const std::size_t end = locale.find_first_of(".@");
  const std::string_view name = locale.substr(0, end);
  const std::size_t underscore = name.find('_');
  if (underscore == std::string_view::npos) return {};
  const std::string_view territory = name.substr(underscore + 1);
  // Numeric or longer territories give an empty string: "es_419" has three characters after the
  // underscore.
  if (territory.size() != 2 || !IsAsciiLetter(territory[0]) || !IsAsciiLetter(territory[1])) return {};
  std::string upper(territory);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

TipLanguage MessagesLanguage(const char* lcAll, const char* lcMessages, const char* lang, const char* language) {
  std::string_view chosen = EffectiveLocale(lcAll, lcMessages, lang);
  const std::string_view base = chosen.substr(0, chosen.find_first_of(".@"));
  // The codeset is cut first, so "C.UTF-8" also ends here and the language list is never read.
  if (base.empty() || base == "C" || base == "POSIX") return TipLanguage::kEnglish;
  if (language != nullptr && *language != '\0') {
    const std::string_view list(language);
    const std::string_view first = list.substr(0, list.find(':'));
    // A list such as ":ja" has an empty first entry and leaves the locale in charge.
    if (!first.empty()) chosen = first;
  }
  const std::string_view code = chosen.substr(0, chosen.find_first_of("_.@"));
  return code == "ja" ? TipLanguage::kJapanese : TipLanguage::kEnglish;
}

std::string_view EffectiveLocale(const char* lcAll, const char* lcMessages, const char* lang) {
  for (const char* value : {lcAll, lcMessages, lang}) {
    if (value != nullptr && *value != '\0') return value;
  }
  return {};
}

}  // namespace quillomere::platform
