#include <ctime>

#include "phase/civil_time.h"
#include "platform/clock.h"

namespace quillomere::platform {

std::int64_t UtcNow() { return static_cast<std::int64_t>(std::time(nullptr)); }

std::optional<int> LocalOffsetAt(std::int64_t utcSeconds) {
  // glibc's localtime_r reads the zone from TZ or /etc/localtime through the
  // system's tz database, history and daylight saving included.
  const auto t = static_cast<std::time_t>(utcSeconds);
  std::tm local{};
  if (localtime_r(&t, &local) == nullptr) return std::nullopt;
  return static_cast<int>(local.tm_gmtoff);
}

ClockFields LocalFieldsAt(std::int64_t utcSeconds) {
  return CivilFromSeconds(utcSeconds + LocalOffsetAt(utcSeconds).value_or(0));
}

}  // namespace quillomere::platform
