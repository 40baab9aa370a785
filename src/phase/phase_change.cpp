#include "phase/phase_change.h"

#include "phase/second_search.h"
#include "phase/tick_pipeline.h"

namespace quillomere {

namespace {

struct Shown {
  int percent;
  bool waxing;
};

Shown ShownAt(std::int64_t utcSeconds) {
  const PhaseQuantities q = UpdatePhaseAt(utcSeconds);
  return {q.percent, q.waxing};
}

bool Differs(const Shown& a, const Shown& b) { return a.percent != b.percent || a.waxing != b.waxing; }

}  // namespace

std::int64_t NextPhaseChange(std::int64_t utcSeconds) {
  const Shown now = ShownAt(utcSeconds);
  const std::int64_t horizon = utcSeconds + kPhaseChangeHorizonSeconds;
  for (std::int64_t a = utcSeconds; a < horizon; a += kPhaseChangeStepSeconds) {
    const std::int64_t b = a + kPhaseChangeStepSeconds;
    if (Differs(ShownAt(b), now)) {
      return FirstSecond(a, b, [&](std::int64_t s) { return Differs(ShownAt(s), now); });
    }
  }
  return horizon;
}

}  // namespace quillomere
