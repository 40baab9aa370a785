#include "linux/tray_tip.h"

#include <ctime>

#include "phase/civil_time.h"
#include "phase/moon_events.h"
#include "tip/phase_tip.h"

namespace quillomere::linux_shell {

ClockFields SystemLocalClock(std::int64_t utcSeconds) {
  const auto seconds = static_cast<std::time_t>(utcSeconds);
  std::tm local{};
  if (localtime_r(&seconds, &local) == nullptr) return CivilFromSeconds(utcSeconds);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

TipLines TrayTip::At(std::int64_t utcSeconds, const PhaseQuantities& phase) {
  // A clock set back makes the kept events too far off: search again.
  if (!nextFull_ || utcSeconds >= *nextFull_ || *nextFull_ - utcSeconds > 31 * kSecondsPerDay) {
    nextFull_ = NextFullMoon(utcSeconds);
  }
  if (!nextNew_ || utcSeconds >= *nextNew_ || *nextNew_ - utcSeconds > 31 * kSecondsPerDay) {
    nextNew_ = NextNewMoon(utcSeconds);
  }
  return {PhaseLine(phase.percent, phase.waxing, TipLanguage::kJapanese).str(),
          MoonEventsLine(localClock_(*nextFull_), localClock_(*nextNew_), *nextFull_ < *nextNew_,
                         TipLanguage::kJapanese)
              .str()};
}

}  // namespace quillomere::linux_shell
