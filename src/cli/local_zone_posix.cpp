#include <ctime>

#include "cli/local_zone.h"

namespace quillomere::cli {

std::optional<int> LocalOffsetAt(std::int64_t utcSeconds) {
  // glibc's localtime_r reads the zone from TZ or /etc/localtime through the
  // system's tz database, history and daylight saving included.
  const std::time_t t = static_cast<std::time_t>(utcSeconds);
  std::tm local{};
  if (localtime_r(&t, &local) == nullptr) return std::nullopt;
  return static_cast<int>(local.tm_gmtoff);
}

std::int64_t UtcNow() { return static_cast<std::int64_t>(std::time(nullptr)); }

Hemisphere DefaultHemisphere() { return Hemisphere::kNorth; }

}  // namespace quillomere::cli
