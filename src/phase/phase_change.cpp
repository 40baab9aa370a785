/*
 * Samples the shown phase at fixed steps and, once a sample differs from the starting one, bisects
 * that step to the second.
 */
#include "phase/phase_change.h"

#include "phase/second_search.h"
#include "phase/tick_pipeline.h"

namespace quillomere {

ShownPhase ShownPhaseAt(std::int64_t utcSeconds) {
  const PhaseQuantities q = UpdatePhaseAt(utcSeconds);
  return {q.percent, q.waxing};
}

std::int64_t NextPhaseChange(std::int64_t utcSeconds) {
  const ShownPhase now = ShownPhaseAt(utcSeconds);
  const std::int64_t horizon = utcSeconds + kPhaseChangeHorizonSeconds;
  for (std::int64_t a = utcSeconds; a < horizon; a += kPhaseChangeStepSeconds) {
    const std::int64_t b = a + kPhaseChangeStepSeconds;
    if (ShownPhaseAt(b) != now) {
      // Every earlier sample matched, so a still shows now and b does not, as FirstSecond
      // requires.
      return FirstSecond(a, b, [&](std::int64_t s) { return ShownPhaseAt(s) != now; });
    }
  }
  return horizon;
}

}  // namespace quillomere
