/*
 * Plays a session that sleeps from one predicted change to the next and checks that nothing shown
 * would have changed meanwhile. Each round ticks the session, notes the phase and the tip, asks
 * for the next change, tests seconds inside the sleep against a freshly computed phase, then jumps
 * to the predicted instant.
 */
#include "simulate/sleeping.h"

#include <algorithm>
#include <map>
#include <sstream>

#include "cursor/cursor_system.h"
#include "phase/civil_time.h"
#include "phase/phase_change.h"
#include "session/moon_session.h"

namespace quillomere::bench {

namespace {

constexpr std::size_t kViolationsKept = 8;

}  // namespace

SleepingResults SimulateSleeping(const SleepingSpan& span) {
  SleepingResults r;
  NoCursorSystem cursors;
  MoonSession session(cursors, Hemisphere::kNorth);
  std::map<std::int64_t, std::int64_t> wakesPerDay;
  const auto violation = [&](std::int64_t utc, const std::string& what) {
    ++r.violations;
    if (r.firstViolations.size() < kViolationsKept) {
      const ClockFields t = CivilFromSeconds(utc);
      std::ostringstream out;
      out << t.year << '-' << t.month << '-' << t.day << ' ' << t.hour << ':' << t.minute << ':' << t.second
          << "Z: " << what;
      r.firstViolations.push_back(out.str());
    }
  };
  std::int64_t now = span.fromUtc;
  while (now < span.toUtc) {
    session.Tick(now);
    ++r.wakes;
    // Days before 1970 too: rounded down, not toward zero.
    ++wakesPerDay[(now >= 0 ? now : now - (kSecondsPerDay - 1)) / kSecondsPerDay];
    const ShownPhase shown = ShownPhaseAt(now);
    const TipMoment tip = session.tip();
    const std::int64_t next = session.NextChangeAfter(now);
    // Without the break, a prediction that does not advance would keep the loop here forever.
    if (next <= now) {
      violation(now, "the next change is not ahead");
      break;
    }
    const std::int64_t end = std::min(next, span.toUtc);
    const auto check = [&](std::int64_t s) {
      ++r.checkedSeconds;
      if (ShownPhaseAt(s) != shown) violation(s, "the phase changed while asleep");
      if (s >= tip.nextFullMoon || s >= tip.nextNewMoon) violation(s, "a named Moon passed while asleep");
    };
    // The coarse samples stop where the second-by-second stretch begins, so no second is checked
    // twice. For a sleep from 0 to 1000 with 60 and 120, they are 60 to 840, then 880 to 999.
    for (std::int64_t s = now + span.sampleSeconds; s < end - span.aroundSeconds; s += span.sampleSeconds) check(s);
    for (std::int64_t s = std::max(now + 1, end - span.aroundSeconds); s < end; ++s) check(s);
    // A wake-up with an unchanged phase is accepted at a named Moon, or after a sleep of a day or
    // longer.
    if (next < span.toUtc && ShownPhaseAt(next) == shown && next != tip.nextFullMoon && next != tip.nextNewMoon &&
        next - now < kSecondsPerDay) {
      violation(next, "woke with nothing to change");
    }
    now = next;
  }
  const double days = static_cast<double>(span.toUtc - span.fromUtc) / kSecondsPerDay;
  r.meanWakesPerDay = days > 0 ? static_cast<double>(r.wakes) / days : 0;
  for (const auto& day : wakesPerDay) r.mostWakesInADay = std::max(r.mostWakesInADay, day.second);
  return r;
}

}  // namespace quillomere::bench
