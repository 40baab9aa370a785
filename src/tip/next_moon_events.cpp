#include "tip/next_moon_events.h"

#include "phase/civil_time.h"
#include "phase/moon_events.h"

namespace quillomere {

namespace {

// A synodic month is at most 29.9 days: an event further off than this was
// found before the clock went back.
constexpr std::int64_t kFurthestAhead = 31 * kSecondsPerDay;

bool Stale(const std::optional<std::int64_t>& event, std::int64_t utcNow) {
  return !event || utcNow >= *event || *event - utcNow > kFurthestAhead;
}

}  // namespace

bool NextMoonEvents::Update(std::int64_t utcNow) {
  bool changed = false;
  if (Stale(full_, utcNow)) {
    full_ = NextFullMoon(utcNow);
    changed = true;
  }
  if (Stale(new_, utcNow)) {
    new_ = NextNewMoon(utcNow);
    changed = true;
  }
  return changed;
}

}  // namespace quillomere
