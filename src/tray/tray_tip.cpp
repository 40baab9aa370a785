#include "tray/tray_tip.h"

#include "phase/moon_events.h"

namespace quillomere::tray {

std::optional<TipMoment> TrayTipSchedule::Due(const PhaseQuantities& phase, std::int64_t utcNow) {
  if (shown_ && shown_->percent == phase.percent && shown_->waxing == phase.waxing &&
      utcNow < shown_->nextFullMoon && utcNow < shown_->nextNewMoon) {
    return std::nullopt;
  }
  TipMoment moment{phase.percent, phase.waxing, 0, 0};
  // The search is cheap (tens of microseconds) but not free; a tip that
  // only changes its percent keeps the Moons it named while they are ahead.
  if (shown_ && utcNow < shown_->nextFullMoon && utcNow < shown_->nextNewMoon) {
    moment.nextFullMoon = shown_->nextFullMoon;
    moment.nextNewMoon = shown_->nextNewMoon;
  } else {
    moment.nextFullMoon = NextFullMoon(utcNow);
    moment.nextNewMoon = NextNewMoon(utcNow);
  }
  shown_ = moment;
  return moment;
}

std::string FitTipLines(const std::vector<std::string>& lines, std::size_t capacity) {
  for (std::size_t count = lines.size(); count > 0; --count) {
    std::string tip = lines[0];
    for (std::size_t i = 1; i < count; ++i) tip += "\n" + lines[i];
    if (tip.size() + 1 <= capacity) return tip;
  }
  return {};
}

}  // namespace quillomere::tray
