#include <windows.h>

#include "phase/civil_time.h"
#include "platform/clock.h"

namespace quillomere::platform {

namespace {

constexpr std::int64_t kFileTimeTicksPerSecond = 10000000;
// FILETIME counts 100 ns from 1601-01-01.
constexpr std::int64_t kFileTimeEpochSeconds = -11644473600;

std::int64_t SecondsOf(const SYSTEMTIME& t) {
  return SecondsFromCivil({t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond});
}

}  // namespace

std::int64_t UtcNow() {
  FILETIME now{};
  ::GetSystemTimeAsFileTime(&now);
  const auto ticks =
      static_cast<std::int64_t>((static_cast<std::uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime);
  return ticks / kFileTimeTicksPerSecond + kFileTimeEpochSeconds;
}

std::optional<int> LocalOffsetAt(std::int64_t utcSeconds) {
  TIME_ZONE_INFORMATION zone{};
  if (::GetTimeZoneInformation(&zone) == TIME_ZONE_ID_INVALID) return std::nullopt;
  const ClockFields u = CivilFromSeconds(utcSeconds);
  if (u.year < 1601 || u.year > 30827) {
    // Outside what SYSTEMTIME holds, the zone's standard offset is all
    // Windows knows.
    return static_cast<int>(-zone.Bias * 60);
  }
  const SYSTEMTIME utc{static_cast<WORD>(u.year), static_cast<WORD>(u.month), 0, static_cast<WORD>(u.day),
                       static_cast<WORD>(u.hour), static_cast<WORD>(u.minute), static_cast<WORD>(u.second), 0};
  SYSTEMTIME local{};
  // The rules of the instant's own year where Windows keeps the zone's
  // history (its dynamic time zones: the US before 2007, Lord Howe's
  // half-hour, zones whose offset moved); otherwise the zone's rules of
  // today, which is all the plain zone information holds.
  DYNAMIC_TIME_ZONE_INFORMATION dynamic{};
  TIME_ZONE_INFORMATION forYear{};
  const bool haveYear = ::GetDynamicTimeZoneInformation(&dynamic) != TIME_ZONE_ID_INVALID &&
                        ::GetTimeZoneInformationForYear(static_cast<USHORT>(u.year), &dynamic, &forYear);
  if (!::SystemTimeToTzSpecificLocalTime(haveYear ? &forYear : nullptr, &utc, &local)) return std::nullopt;
  return static_cast<int>(SecondsOf(local) - utcSeconds);
}

ClockFields LocalFieldsAt(std::int64_t utcSeconds) {
  return CivilFromSeconds(utcSeconds + LocalOffsetAt(utcSeconds).value_or(0));
}

}  // namespace quillomere::platform
