/*
 * Builds the tray's phase and Moon event lines for a given time, showing the events in local time.
 */
#include "linux/tray_tip.h"

#include <ctime>

#include "phase/civil_time.h"
#include "tip/phase_tip.h"

namespace quillomere::linux_shell {

ClockFields SystemLocalClock(std::int64_t utcSeconds) {
  const auto seconds = static_cast<std::time_t>(utcSeconds);
  std::tm local{};
  // Without a local conversion the fields are UTC.
  if (localtime_r(&seconds, &local) == nullptr) return CivilFromSeconds(utcSeconds);
  // tm counts years from 1900 and months from 0: 124 and 11 become 2024 and 12.
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

TipLines TrayTip::At(std::int64_t utcSeconds, const PhaseQuantities& phase) {
  // Must precede the two reads below, which take their times from events_.
  events_.Update(utcSeconds);
  const std::int64_t full = events_.fullMoon();
  const std::int64_t fresh = events_.newMoon();
  return {PhaseLine(phase.percent, phase.waxing, TipLanguage::kJapanese).str(),
          MoonEventsLine(localClock_(full), localClock_(fresh), full < fresh, TipLanguage::kJapanese).str()};
}

}  // namespace quillomere::linux_shell
