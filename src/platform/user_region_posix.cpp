#include <cstdlib>

#include "cursor/hemisphere.h"
#include "platform/locale_territory.h"
#include "platform/user_region.h"

namespace quillomere::platform {

Hemisphere UserHemisphere() {
  const std::string_view locale =
      EffectiveLocale(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG"));
  return HemisphereOfNation(LocaleTerritory(locale));
}

}  // namespace quillomere::platform
