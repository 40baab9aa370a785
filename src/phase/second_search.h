#pragma once

#include <cstdint>

// The bisection to the second that the searches over the program's series
// share.

namespace quillomere {

// The smallest s in (lo, hi] for which reached(s) holds, given that it holds
// at hi and not at lo and, between them, changes only once.
template <typename Reached>
std::int64_t FirstSecond(std::int64_t lo, std::int64_t hi, Reached reached) {
  while (hi - lo > 1) {
    const std::int64_t mid = lo + (hi - lo) / 2;
    if (reached(mid)) {
      hi = mid;
    } else {
      lo = mid;
    }
  }
  return hi;
}

}  // namespace quillomere
