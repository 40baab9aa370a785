// The cost of one tick of the phase pipeline, beside the floor of its 78
// cosines and beside the high-precision references computing the same phase;
// and of the searches for the next full and new Moon, which the tooltips run
// once per event rather than once a tick.
// After the usual table it prints each benchmark's CPU time as a multiple of
// one pipeline run.

#include <benchmark/benchmark.h>
#include <libnova/lunar.h>

#include <cmath>
#include <cstdint>
#include <iomanip>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "common/civil_time.h"
#include "common/counting_cursor_system.h"
#include "cursor/phase_pointer.h"
#include "phase/civil_time.h"
#include "phase/moon_events.h"
#include "phase/tick_pipeline.h"
#include "reference/apparent_place.h"

namespace {

using quillomere::ClockFields;
using quillomere::ClockFields;
using quillomere::PhaseQuantities;
namespace qb = quillomere::bench;

// 2024-06-01 00:00 local; every tick is one second later, as in the program.
constexpr std::int64_t kStartMinute = qb::DaysFromCivil(2024, 6, 1) * qb::kMinutesPerDay;

// One reading a second, as the program's timer takes them.
ClockFields ClockAt(std::int64_t seconds) {
  ClockFields t = qb::CivilFromMinutes(kStartMinute + seconds / 60);
  t.second = static_cast<int>(seconds % 60);
  return t;
}

void BM_UpdatePhase(benchmark::State& state) {
  quillomere::PhasePointer pointer;  // one long-lived pointer, as in the program
  qb::CountingCursorSystem cursors;
  std::int64_t seconds = 0;
  for (auto _ : state) {
    const PhaseQuantities phase = quillomere::UpdatePhase(ClockAt(seconds++));
    pointer.ApplyPhaseCursor({phase.percent, phase.waxing}, cursors);
    benchmark::DoNotOptimize(phase.illumination);
  }
}
BENCHMARK(BM_UpdatePhase);

// The searches from starts spread over every phase of the Moon: each
// iteration starts 7 h 13 min 11 s after the one before. A search evaluates
// the phase formula for the lunations from two before the start until one
// lies ahead: three or four of them.
constexpr std::int64_t kSearchStart = quillomere::SecondsFromCivil({2024, 6, 1, 0, 0, 0});
constexpr std::int64_t kSearchStride = 7 * 3600 + 13 * 60 + 11;

void BM_NextFullMoon(benchmark::State& state) {
  std::int64_t from = kSearchStart;
  for (auto _ : state) {
    benchmark::DoNotOptimize(quillomere::NextFullMoon(from));
    from += kSearchStride;
  }
}
BENCHMARK(BM_NextFullMoon)->Unit(benchmark::kMicrosecond);

void BM_NextNewMoon(benchmark::State& state) {
  std::int64_t from = kSearchStart;
  for (auto _ : state) {
    benchmark::DoNotOptimize(quillomere::NextNewMoon(from));
    from += kSearchStride;
  }
}
BENCHMARK(BM_NextNewMoon)->Unit(benchmark::kMicrosecond);

// A second after a full Moon: the most lunations to evaluate.
void BM_NextFullMoonFromAFullMoon(benchmark::State& state) {
  const std::int64_t from = quillomere::NextFullMoon(kSearchStart);
  for (auto _ : state) benchmark::DoNotOptimize(quillomere::NextFullMoon(from));
}
BENCHMARK(BM_NextFullMoonFromAFullMoon)->Unit(benchmark::kMicrosecond);

// 78 bare std::cos calls on arguments of the pipeline's magnitude (up to
// some 4e4 radians), nothing else: what the series cannot go below.
void BM_BareCosines78(benchmark::State& state) {
  constexpr int kCosines = 78;
  double rates[kCosines];
  for (int i = 0; i < kCosines; ++i) rates[i] = 1000.0 + 500.0 * i;  // radians per century
  double t = 0.244;
  for (auto _ : state) {
    double sum = 0;
    for (int i = 0; i < kCosines; ++i) sum += std::cos(rates[i] * t + 0.5);
    benchmark::DoNotOptimize(sum);
    t += 1e-9;  // about 3 s of T
  }
}
BENCHMARK(BM_BareCosines78);

// The reference as the accuracy tool uses it, from scratch for each instant:
// eraMoon98 + eraEpv00 + precession and nutation of date + aberration +
// illuminated fraction from the phase angle.
void BM_ReferenceErfa(benchmark::State& state) {
  qb::TerrestrialTime tt = qb::UtcToTt({2024, 5, 31, 15, 0, 0});
  for (auto _ : state) {
    const qb::ApparentPhase p = qb::ErfaPhase(tt);
    benchmark::DoNotOptimize(p.illumination);
    tt.jd2 += 1.0 / 86400;
  }
}
BENCHMARK(BM_ReferenceErfa);

// libnova's own illuminated fraction: full ELP 2000-82B and VSOP87.
void BM_ReferenceLibnova(benchmark::State& state) {
  double jd = 2460462.125;
  for (auto _ : state) {
    benchmark::DoNotOptimize(ln_get_lunar_disk(jd));
    jd += 1.0 / 86400;  // defeats libnova's cache of the last date
  }
}
BENCHMARK(BM_ReferenceLibnova)->Unit(benchmark::kMicrosecond);

// The console table, then the ratios to one pipeline run.
class RatioReporter final : public benchmark::ConsoleReporter {
 public:
  // Plain text: the output is meant for logs and the README.
  RatioReporter() : ConsoleReporter(OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred || run.run_type != Run::RT_Iteration || run.iterations == 0) continue;
      cpu_.emplace_back(run.benchmark_name(),
                        run.cpu_accumulated_time / static_cast<double>(run.iterations));
    }
  }

  void PrintRatios() const {
    double pipeline = 0;
    for (const auto& [name, seconds] : cpu_) {
      if (name == "BM_UpdatePhase") pipeline = seconds;
    }
    if (pipeline <= 0) return;
    std::ostream& out = GetOutputStream();
    out << "\nCPU time per call, relative to one UpdatePhase run:\n" << std::fixed;
    for (const auto& [name, seconds] : cpu_) {
      out << "  " << std::left << std::setw(30) << name << std::right << std::setw(12)
          << std::setprecision(3) << seconds * 1e6 << " us " << std::setw(10)
          << std::setprecision(2) << seconds / pipeline << " x\n";
    }
    out.flush();
  }

 private:
  std::vector<std::pair<std::string, double>> cpu_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  benchmark::Shutdown();
  return 0;
}
