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

std::size_t FitTipLines(const std::string_view* lines, std::size_t count, char* out, std::size_t capacity) {
  if (capacity == 0) return 0;
  for (; count > 0; --count) {
    std::size_t length = 0;
    for (std::size_t i = 0; i < count; ++i) length += lines[i].size() + (i > 0 ? 1 : 0);
    if (length + 1 > capacity) continue;
    char* at = out;
    for (std::size_t i = 0; i < count; ++i) {
      if (i > 0) *at++ = '\n';
      for (const char c : lines[i]) *at++ = c;
    }
    *at = '\0';
    return length;
  }
  out[0] = '\0';
  return 0;
}

}  // namespace quillomere::tray
