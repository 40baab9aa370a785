#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "accuracy/error_stats.h"

// Walks a span of local wall-clock time, runs the program's pipeline and the
// reference at every sample, and gathers the error figures.

namespace quillomere::bench {

struct SampleSpan {
  std::int64_t fromMinute = 0;  // local (UTC+9) minutes, see common/civil_time.h
  std::int64_t toMinute = 0;    // exclusive
  std::int64_t stepMinutes = 10;
  // Every n-th sample is also computed with libnova (ELP 2000-82B costs about
  // 2 ms); 0 for none.
  std::int64_t checkEvery = 145;
  int threads = 2;
  // Local minute where the recorded lunation starts; it lasts kLunationDays.
  std::int64_t lunationFromMinute = 0;
  // The time zone a machine's clock is set to, in minutes east of UTC: also
  // counts how often the old way (that local clock read as UTC+9) shows the
  // reference's file. Empty: not counted.
  std::optional<std::int64_t> zoneMinutes;
};

inline constexpr int kLunationDays = 30;

// The illumination error over one local calendar month.
struct MonthRange {
  double minError = 0;  // percentage points
  double maxError = 0;
  ErrorStat error;
};

struct LunationPoint {
  bool recorded = false;
  std::int64_t minute = 0;        // local
  double error = 0;               // percentage points
  double referenceIllumination = 0;
  int percentDifference = 0;      // program - reference
};

struct SampleResults {
  GroupStats all;
  int firstDecade = 0;              // e.g. 1950
  std::vector<GroupStats> decades;  // decades[i] holds firstDecade + 10 i
  HarnessStats harness;
  std::array<std::int64_t, 3> timeScaleSources{};  // counts by TimeScaleSource
  std::int64_t firstMonth = 0;  // months[0]: year * 12 + month - 1, local
  std::vector<MonthRange> months;
  std::vector<LunationPoint> lunation;
  double worstIllumination = 0;  // percentage points, signed
  std::int64_t worstIlluminationMinute = 0;
  std::int64_t invalidSamples = 0;  // no TT for the instant, or NaN anywhere
};

SampleResults Sample(const SampleSpan& span);

}  // namespace quillomere::bench
