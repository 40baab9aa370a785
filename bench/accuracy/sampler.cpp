/*
 * Runs the program's phase pipeline and ERFA at each sample of a local time span and gathers the
 * differences, with libnova as a third opinion on a subset. Sample sizes the result arrays, lets
 * Workers draw calendar months from an atomic counter, joins the threads and merges the totals. A
 * Worker keeps its sums to itself and writes directly only to month and lunation slots that no
 * other thread touches, so those need no lock. Calls to libnova go through one shared mutex.
 */
#include "accuracy/sampler.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <thread>

#include "common/civil_time.h"
#include "cursor/phase_cursor.h"
#include "phase/tick_pipeline.h"
#include "reference/apparent_place.h"

namespace quillomere::bench {

namespace {

constexpr double kArcsecondsPerDegree = 3600;
constexpr double kPoints = 100;  // fraction -> percentage points

// Difference of two angles in degrees, into [-180, 180).
double AngleDifference(double a, double b) {
  // Without the wrap, 0.5 against 359.5 degrees would count as an error of 359 degrees; fmod gives
  // -359 and the correction gives 1.
  double d = std::fmod(a - b, 360.0);
  if (d >= 180) d -= 360;
  if (d < -180) d += 360;
  return d;
}

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  // Integer division truncates toward zero, so a quotient with a remainder and operands of unlike
  // sign is lowered by one: -1 / 12 gives -1, not 0.
  std::int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

// A running month number that rises by one across a year's end: December 2023 is 24287 and January
// 2024 is 24288.
std::int64_t MonthIndex(const ClockFields& t) { return std::int64_t{t.year} * 12 + t.month - 1; }

std::int64_t MonthStartMinute(std::int64_t monthIndex) {
  // The inverse of MonthIndex: 24287 splits into year 2023 and remainder 11, which is month 12.
  const std::int64_t year = FloorDiv(monthIndex, 12);
  const int month = static_cast<int>(monthIndex - year * 12) + 1;
  return DaysFromCivil(year, month, 1) * kMinutesPerDay;
}

int DecadeOf(int year) { return static_cast<int>(FloorDiv(year, 10) * 10); }

// The state of one thread. It refers to the span, the results and the mutex, which must outlive
// it. Its totals are merged after the threads have ended, and state, now and frames are rewritten
// or reused from sample to sample, so two threads must not share a Worker.
struct Worker {
  Worker(const SampleSpan& s, SampleResults& r, std::mutex& lock, std::size_t decadeCount)
      : span(s), shared(r), libnovaLock(lock), decades(decadeCount) {}

  const SampleSpan& span;
  SampleResults& shared;  // months and lunation: disjoint slots per chunk
  std::mutex& libnovaLock;

  GroupStats all;
  std::vector<GroupStats> decades;
  HarnessStats harness;
  std::array<std::int64_t, 3> sources{};
  double worst = 0;
  std::int64_t worstMinute = 0;
  std::int64_t invalid = 0;

  PhaseQuantities state;
  ClockFields now;  // the program's clock fields of the sample
  FrameCache frames;

  // Compares one sample. The index must lie within the span, because the decade and month slots
  // derived from it are used without a bounds check.
  void RunSample(std::int64_t index) {
    const std::int64_t minute = span.fromMinute + index * span.stepMinutes;
    now = CivilFromMinutes(minute);
    // The reference needs the true UTC instant, while the program is given the local clock fields
    // in now.
    const ClockFields utc = CivilFromMinutes(minute - kLocalOffsetMinutes);
    const TerrestrialTime tt = UtcToTt(utc);
    // A NaN date means there is no usable time scale; the sample is counted as invalid before
    // anything is compared.
    if (std::isnan(tt.jd1)) {
      ++invalid;
      return;
    }
    // Counted before the second validity test below, so these counts include samples rejected
    // there.
    ++sources[static_cast<std::size_t>(tt.source)];

    state = UpdatePhase(now);
    const Geometry geometry = ErfaGeometry(tt);
    const FrameOfDate& frame = frames.At(tt);
    const ApparentPhase ref = Apparent(geometry, frame);

    const double sunError = AngleDifference(state.sunLongitude, ref.sunLongitude) * kArcsecondsPerDegree;
    const double moonError = AngleDifference(state.moonLongitude, ref.moonLongitude) * kArcsecondsPerDegree;
    const double elongationError = AngleDifference(state.elongation, ref.elongation) * kArcsecondsPerDegree;
    const double illuminationError = (state.illumination - ref.illumination) * kPoints;
    const double seriesError = (state.illumination - ref.illuminationFromLongitudes) * kPoints;
    // A NaN in one term makes the whole sum NaN, so one test covers all five errors. The return
    // comes before any statistic is touched.
    if (std::isnan(sunError + moonError + elongationError + illuminationError + seriesError)) {
      ++invalid;
      return;
    }
    // The percent is floored, not rounded: a fraction of 0.4999 gives 49, and only a full 1.0
    // gives 100.
    const int refPercent = static_cast<int>(std::floor(kPoints * ref.illumination));
    const int seriesPercent = static_cast<int>(std::floor(kPoints * ref.illuminationFromLongitudes));
    // The elongation grows from 0 at new Moon to 180 at full Moon, so below 180 the Moon is
    // waxing.
    const std::string_view referenceFile = PhaseCursorFile(refPercent, ref.elongation < 180);
    const bool fileAgrees = PhaseCursorFile(state.percent, state.waxing) == referenceFile;
    bool localClockAgrees = false;
    if (span.zoneMinutes) {
      // Feeds the pipeline the fields that a clock in that zone would show, though it reads them
      // as UTC+9. For UTC+1, 21:00 becomes 13:00, a phase 8 hours too early. It is still judged
      // against the reference for the true instant.
      const PhaseQuantities local = UpdatePhase(CivilFromMinutes(minute - kLocalOffsetMinutes + *span.zoneMinutes));
      localClockAgrees = PhaseCursorFile(local.percent, local.waxing) == referenceFile;
    }

    const std::size_t decade =
        static_cast<std::size_t>((DecadeOf(now.year) - shared.firstDecade) / 10);
    for (GroupStats* g : {&all, &decades[decade]}) {
      g->sun.Add(sunError);
      g->moon.Add(moonError);
      g->elongation.Add(elongationError);
      g->illumination.Add(illuminationError);
      g->illuminationFromLongitudes.Add(seriesError);
      ++g->count;
      g->percentExact += state.percent == refPercent ? 1 : 0;
      g->percentWithinOne += std::abs(state.percent - refPercent) <= 1 ? 1 : 0;
      g->fileAgrees += fileAgrees ? 1 : 0;
      g->fileAgreesLocalClock += localClockAgrees ? 1 : 0;
      g->percentExactFromLongitudes += state.percent == seriesPercent ? 1 : 0;
    }
    if (std::abs(illuminationError) > std::abs(worst)) {
      worst = illuminationError;
      worstMinute = minute;
    }

    MonthRange& month = shared.months[static_cast<std::size_t>(MonthIndex(now) - shared.firstMonth)];
    // Read before Add raises the count. The month's first sample sets both extremes, so a month
    // with errors from 0.2 to 0.5 does not report a least error of 0.
    const bool first = month.error.count == 0;
    month.minError = first ? illuminationError : std::min(month.minError, illuminationError);
    month.maxError = first ? illuminationError : std::max(month.maxError, illuminationError);
    month.error.Add(illuminationError);

    const std::int64_t sinceLunation = minute - span.lunationFromMinute;
    if (sinceLunation >= 0 && sinceLunation < kLunationDays * kMinutesPerDay) {
      // Samples lie one step apart, so each gets its own slot even when the window does not start
      // on a sample: with a step of 10, samples 3 and 13 minutes in go to slots 0 and 1.
      shared.lunation[static_cast<std::size_t>(sinceLunation / span.stepMinutes)] = {
          true, minute, illuminationError, ref.illumination, state.percent - refPercent};
    }

    // Uses the index in the whole span, so the subset does not depend on the number of threads.
    // The first test also prevents a remainder by zero.
    if (span.checkEvery > 0 && index % span.checkEvery == 0) {
      ApparentPhase other;
      {
        // The lock covers only the libnova evaluation; the sums that follow belong to this worker.
        // Both references use the same frame, so their difference comes from the geometry alone.
        const std::lock_guard<std::mutex> lock(libnovaLock);
        other = Apparent(LibnovaGeometry(tt, geometry), frame);
      }
      harness.sun.Add(AngleDifference(other.sunLongitude, ref.sunLongitude) * kArcsecondsPerDegree);
      harness.moon.Add(AngleDifference(other.moonLongitude, ref.moonLongitude) * kArcsecondsPerDegree);
      harness.illumination.Add((other.illumination - ref.illumination) * kPoints);
      harness.programSun.Add(AngleDifference(state.sunLongitude, other.sunLongitude) * kArcsecondsPerDegree);
      harness.programMoon.Add(AngleDifference(state.moonLongitude, other.moonLongitude) * kArcsecondsPerDegree);
      harness.programIllumination.Add((state.illumination - other.illumination) * kPoints);
    }
  }
};

// First sample index at or after local minute m.
std::int64_t FirstIndexAtOrAfter(const SampleSpan& span, std::int64_t m) {
  const std::int64_t offset = m - span.fromMinute;
  // Rounds up to the next sample: with a step of 10, an offset of 25 gives (25 + 9) / 10 = 3, the
  // sample at 30. A minute before the span gives 0.
  return offset <= 0 ? 0 : (offset + span.stepMinutes - 1) / span.stepMinutes;
}

}  // namespace

SampleResults Sample(const SampleSpan& span) {
  SampleResults results;
  // The first index at or after the exclusive end is also the number of samples: 25 minutes in
  // steps of 10 give samples 0, 10 and 20, so 3.
  const std::int64_t samples =
      span.toMinute > span.fromMinute ? FirstIndexAtOrAfter(span, span.toMinute) : 0;
  if (samples == 0) return results;
  // The arrays are sized by the last real sample, not by the end, so a span up to 2050-01-01 gets
  // no slot for the 2050s.
  const std::int64_t lastMinute = span.fromMinute + (samples - 1) * span.stepMinutes;
  results.firstDecade = DecadeOf(CivilFromMinutes(span.fromMinute).year);
  const int lastDecade = DecadeOf(CivilFromMinutes(lastMinute).year);
  const std::size_t decadeCount = static_cast<std::size_t>((lastDecade - results.firstDecade) / 10 + 1);
  results.decades.resize(decadeCount);
  results.firstMonth = MonthIndex(CivilFromMinutes(span.fromMinute));
  const std::int64_t lastMonth = MonthIndex(CivilFromMinutes(lastMinute));
  results.months.resize(static_cast<std::size_t>(lastMonth - results.firstMonth + 1));
  // All result vectors get their final size before a thread starts, because the workers write into
  // them by index. The extra slot covers a window that the step does not divide evenly.
  results.lunation.resize(static_cast<std::size_t>(kLunationDays * kMinutesPerDay / span.stepMinutes + 1));

  // One local calendar month per chunk, so that no two threads share a month
  // (nor a slot of the lunation).
  const std::int64_t chunks = lastMonth - results.firstMonth + 1;
  std::atomic<std::int64_t> nextChunk{0};
  std::mutex libnovaLock;
  std::vector<Worker> workers;
  const int threadCount = std::max(1, span.threads);
  workers.reserve(static_cast<std::size_t>(threadCount));
  for (int t = 0; t < threadCount; ++t) {
    workers.emplace_back(span, results, libnovaLock, decadeCount);
  }
  auto run = [&](Worker& w) {
    // Each increment hands out a month once, and a thread that finishes early takes the next. A
    // thread stops when it draws a number past the last month.
    for (std::int64_t c = nextChunk++; c < chunks; c = nextChunk++) {
      const std::int64_t month = results.firstMonth + c;
      const std::int64_t begin = FirstIndexAtOrAfter(span, MonthStartMinute(month));
      // One month's end is the next month's begin, so no sample is skipped or run twice. The first
      // and last months are clipped to the span.
      const std::int64_t end = std::min(samples, FirstIndexAtOrAfter(span, MonthStartMinute(month + 1)));
      for (std::int64_t i = begin; i < end; ++i) w.RunSample(i);
    }
  };
  std::vector<std::thread> threads;
  // The calling thread acts as worker 0, so one thread fewer is started, and none when threadCount
  // is 1.
  for (int t = 1; t < threadCount; ++t) threads.emplace_back(run, std::ref(workers[static_cast<std::size_t>(t)]));
  run(workers[0]);
  // The merge below reads the workers' totals without a lock, so it must wait for this join.
  for (std::thread& t : threads) t.join();

  for (const Worker& w : workers) {
    // Which months a worker had depends on scheduling, so the floating-point sums may differ in
    // their last digits from run to run.
    results.all.Merge(w.all);
    for (std::size_t d = 0; d < decadeCount; ++d) results.decades[d].Merge(w.decades[d]);
    results.harness.Merge(w.harness);
    for (std::size_t s = 0; s < w.sources.size(); ++s) results.timeScaleSources[s] += w.sources[s];
    if (std::abs(w.worst) > std::abs(results.worstIllumination)) {
      results.worstIllumination = w.worst;
      results.worstIlluminationMinute = w.worstMinute;
    }
    results.invalidSamples += w.invalid;
  }
  // Keeps only the recorded part of the lunation.
  results.lunation.erase(std::remove_if(results.lunation.begin(), results.lunation.end(),
                                        [](const LunationPoint& p) { return !p.recorded; }),
                         results.lunation.end());
  return results;
}

}  // namespace quillomere::bench
