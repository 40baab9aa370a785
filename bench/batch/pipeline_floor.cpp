// The floor of a batch: the tick's pipeline alone (UpdatePhaseAt) over the
// instants of a file, with no parsing, no search and no output. The batch
// benchmark divides the command's cost by this.
//   quillomere-batch-floor FILE [PASSES]
// Prints the CPU seconds of one pass over all the file's instants (the
// smallest of PASSES, default 5) and how many instants it read.

#include <time.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "cli/instant.h"
#include "phase/tick_pipeline.h"

namespace {

double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The machine's zone is never asked: the benchmark's instants carry "Z".
std::optional<int> NoZone(std::int64_t) { return std::nullopt; }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: quillomere-batch-floor FILE [PASSES]\n");
    return 2;
  }
  const int passes = argc > 2 ? std::atoi(argv[2]) : 5;
  std::ifstream in(argv[1]);
  std::vector<std::int64_t> instants;
  for (std::string line; std::getline(in, line);) {
    const quillomere::cli::ResolvedInstant instant = quillomere::cli::ReadInstant(line, NoZone);
    if (!instant.ok) {
      std::fprintf(stderr, "quillomere-batch-floor: %s: %s\n", line.c_str(), instant.error.c_str());
      return 2;
    }
    instants.push_back(instant.utcSeconds);
  }
  double best = 0;
  volatile double sink = 0;
  for (int pass = 0; pass < passes; ++pass) {
    const double start = CpuSeconds();
    double sum = 0;
    for (const std::int64_t t : instants) sum += quillomere::UpdatePhaseAt(t).illumination;
    const double seconds = CpuSeconds() - start;
    sink = sum;
    if (pass == 0 || seconds < best) best = seconds;
  }
  static_cast<void>(sink);
  std::printf("%.6f %zu\n", best, instants.size());
  return 0;
}
