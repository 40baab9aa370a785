// quillomere-simulate: the core, tick after tick, over long spans of local
// time, with a counting fake for the cursor calls. Exits non-zero on the first
// span with a violation.

#include <iomanip>
#include <optional>
#include <sstream>
#include <iostream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "common/arguments.h"
#include "common/civil_time.h"
#include "simulate/simulation.h"
#include "simulate/sleeping.h"

namespace {

namespace qb = quillomere::bench;

// A script can tell a failed check (1) from a mistyped command line (2) by these values; the usage
// text promises them, so they change together.
constexpr int kExitOk = 0;
constexpr int kExitViolation = 1;
constexpr int kExitUsage = 2;

// The defaults quoted here are plain literals in main: step 1, sample 60, around 120 and the
// built-in spans. Nothing ties the text to them, so change both.
constexpr char kUsage[] =
    "Usage: quillomere-simulate [--from DATE --to DATE [--step MINUTES]]\n"
    "       quillomere-simulate --sleeping [--from DATE --to DATE] [--step SECONDS] [--around SECONDS]\n"
    "\n"
    "Runs the phase pipeline and its change test tick after tick on one\n"
    "long-lived state and checks every tick: finite numbers, a whole percent in\n"
    "0-100, a cursor file for it, exactly one install per change of percent and\n"
    "none otherwise. Reports the installs per lunation.\n"
    "\n"
    "Without options: every minute of 1900-2099 and every hour of 1583-9999,\n"
    "side by side on two threads (a few minutes).\n"
    "\n"
    "  --from DATE      first local instant, YYYY-MM-DD[Thh:mm]\n"
    "  --to DATE        end, exclusive\n"
    "  --step MINUTES   between ticks (1)\n"
    "\n"
    "With --sleeping, the program's sleep instead: a session woken only at the\n"
    "instants it predicts, checked against the per-second pipeline every\n"
    "--step seconds (60) of each sleep and at every one of the --around\n"
    "seconds (120) before each wake-up; the dates are UTC. Reports the\n"
    "wake-ups per day. Without dates: 1583-9999 every hour with a minute before\n"
    "each wake-up, and 1950-2049 every minute with ten minutes before each.\n"
    "\n"
    "Exit status: 0 no violation, 1 a violation, 2 bad usage.\n";

// Pairs a span with the label Print shows. Its result sits at the same index of a separate vector,
// so the spans must keep their order once the runs start.
struct NamedSpan {
  std::string name;
  qb::SimulationSpan span;
};

// The fill character stays set, but a width holds for one insertion only, hence the repeated setw.
// Four is a minimum: the exclusive end of the hourly default span prints as 10000-01-01T00:00.
std::string FormatMinute(std::int64_t minute) {
  const quillomere::ClockFields t = qb::CivilFromMinutes(minute);
  std::ostringstream s;
  s << std::setfill('0') << std::setw(4) << t.year << '-' << std::setw(2) << t.month << '-' << std::setw(2)
    << t.day << 'T' << std::setw(2) << t.hour << ':' << std::setw(2) << t.minute;
  return s.str();
}

void Print(const NamedSpan& s, const qb::SimulationResults& r) {
  std::cout << s.name << ": " << FormatMinute(s.span.fromMinute) << " to " << FormatMinute(s.span.toMinute)
            << " (exclusive), every " << s.span.stepMinutes << " min\n"
            << "  ticks " << r.ticks << ", changes of percent " << r.changes << ", installs " << r.installs
            << ", percent seen " << r.lowestPercent << "-" << r.highestPercent << "\n"
            << "  installs per lunation over " << r.lunations << " lunations: " << r.fewestInstalls
            << " to " << r.mostInstalls << ", mean " << std::fixed << std::setprecision(2) << r.meanInstalls
            << "\n"
            << "  violations " << r.violations << "\n";
  // The count above covers every violation, while this list stops at the number Simulate keeps, so
  // it can be shorter than the count.
  for (const std::string& v : r.firstViolations) std::cout << "    " << v << "\n";
}

}  // namespace

// Like NamedSpan, but the span inside is in UTC seconds, not local minutes.
struct NamedSleep {
  std::string name;
  qb::SleepingSpan span;
};

// Runs the first span on the calling thread and each further one on a thread of its own, then
// reports them in the order given. The list must not be empty, because element 0 is used without a
// test.
int RunSleeping(const std::vector<NamedSleep>& spans) {
  // Sized before a thread starts: each run writes only its own element, and the vector never
  // reallocates under them.
  std::vector<qb::SleepingResults> results(spans.size());
  std::vector<std::thread> threads;
  for (std::size_t i = 1; i < spans.size(); ++i) {
    // The index is captured by value because the loop goes on changing it while the thread runs.
    // The vectors are captured by reference and outlive the threads, which are joined below.
    threads.emplace_back([&, i] { results[i] = qb::SimulateSleeping(spans[i].span); });
  }
  results[0] = qb::SimulateSleeping(spans[0].span);
  // The results may be read only after the joins.
  for (std::thread& t : threads) t.join();
  bool violated = false;
  for (std::size_t i = 0; i < spans.size(); ++i) {
    const qb::SleepingResults& r = results[i];
    // FormatMinute takes minutes. The spans main builds begin and end on whole minutes, so
    // dividing by 60 loses nothing, even for negative times.
    std::cout << spans[i].name << ": " << FormatMinute(spans[i].span.fromUtc / 60) << "Z to "
              << FormatMinute(spans[i].span.toUtc / 60) << "Z, checked every " << spans[i].span.sampleSeconds
              << " s and every second of the " << spans[i].span.aroundSeconds << " s before each wake-up\n"
              << "  wake-ups " << r.wakes << ", mean per day " << std::fixed << std::setprecision(2)
              << r.meanWakesPerDay << ", most in a day " << r.mostWakesInADay << ", seconds checked "
              << r.checkedSeconds << "\n"
              << "  violations " << r.violations << "\n";
    for (const std::string& v : r.firstViolations) std::cout << "    " << v << "\n";
    violated = violated || r.violations > 0;
  }
  return violated ? kExitViolation : kExitOk;
}

int main(int argc, char** argv) {
  std::optional<std::int64_t> from;
  std::optional<std::int64_t> to;
  // Minutes in the plain run, seconds with --sleeping. The unit is settled after the loop, since
  // --sleeping may follow --step on the command line.
  std::int64_t step = 1;
  std::optional<std::int64_t> around;
  bool sleeping = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help") {
      std::cout << kUsage;
      return kExitOk;
    }
    if (arg == "--sleeping") {
      sleeping = true;
      continue;
    }
    // With --around as the last argument this test fails and control falls to the next one, which
    // reports the missing value.
    if (i + 1 < argc && arg == "--around") {
      around = qb::ParseInteger(argv[++i], 1, 86400);
      if (!around) {
        std::cerr << "quillomere-simulate: bad value for --around\n";
        return kExitUsage;
      }
      continue;
    }
    // Tests the name before a value is taken, so an unknown option is reported itself and does not
    // swallow the argument after it.
    if (i + 1 >= argc || (arg != "--from" && arg != "--to" && arg != "--step")) {
      std::cerr << "quillomere-simulate: unknown option or missing value: " << arg << "\n" << kUsage;
      return kExitUsage;
    }
    const std::string_view value = argv[++i];
    bool ok = true;
    if (arg == "--step") {
      const auto n = qb::ParseInteger(value, 1, 525960);
      ok = n.has_value();
      if (ok) step = *n;
    } else {
      // A failed parse stores an empty optional in the chosen variable, but the test of ok below
      // ends the run before it is used.
      const auto m = qb::ParseLocalMinute(value);
      ok = m.has_value();
      (arg == "--from" ? from : to) = m;
    }
    if (!ok) {
      std::cerr << "quillomere-simulate: bad value for " << arg << "\n";
      return kExitUsage;
    }
  }

  if (sleeping) {
    std::vector<NamedSleep> sleeps;
    // The minutes above are read as UTC here.
    const std::int64_t sample = step > 1 ? step : 60;
    // One date alone is refused, and so is an end equal to the start: the end is exclusive, so
    // that span would hold no instant.
    if (from || to) {
      if (!from || !to || *to <= *from) {
        std::cerr << "quillomere-simulate: give both --from and --to, the end later than the start\n";
        return kExitUsage;
      }
      // The dates were parsed to minutes; a SleepingSpan wants seconds.
      sleeps.push_back({"sleeping", {*from * 60, *to * 60, sample, around.value_or(120)}});
    } else {
      // From here to the end of the branch the unit is seconds. The exclusive end 10000-01-01
      // keeps the last second of 9999 inside the span.
      constexpr std::int64_t day = quillomere::kSecondsPerDay;
      sleeps.push_back({"sleeping, 1583-9999",
                        {qb::DaysFromCivil(1583, 1, 1) * day, qb::DaysFromCivil(10000, 1, 1) * day, 3600, 60}});
      sleeps.push_back({"sleeping, 1950-2049",
                        {qb::DaysFromCivil(1950, 1, 1) * day, qb::DaysFromCivil(2050, 1, 1) * day, 60, 600}});
    }
    return RunSleeping(sleeps);
  }

  // From here on everything is in local minutes, and --around has no effect.
  std::vector<NamedSpan> spans;
  if (from || to) {
    if (!from || !to || *to <= *from) {
      std::cerr << "quillomere-simulate: give both --from and --to, the end later than the start\n";
      return kExitUsage;
    }
    spans.push_back({"span", {*from, *to, step}});
  } else {
    constexpr std::int64_t day = qb::kMinutesPerDay;
    // 73,049 days of 1,440 minutes make 105,190,560 ticks. The built-in spans carry their own
    // steps, so --step counts only together with dates.
    spans.push_back({"every minute", {qb::DaysFromCivil(1900, 1, 1) * day, qb::DaysFromCivil(2100, 1, 1) * day, 1}});
    spans.push_back({"every hour", {qb::DaysFromCivil(1583, 1, 1) * day, qb::DaysFromCivil(10000, 1, 1) * day, 60}});
  }

  // The same scheme as in RunSleeping: results sized first, one element per thread, read after the
  // joins.
  std::vector<qb::SimulationResults> results(spans.size());
  std::vector<std::thread> threads;
  for (std::size_t i = 1; i < spans.size(); ++i) {
    threads.emplace_back([&, i] { results[i] = qb::Simulate(spans[i].span); });
  }
  results[0] = qb::Simulate(spans[0].span);
  for (std::thread& t : threads) t.join();

  bool violated = false;
  for (std::size_t i = 0; i < spans.size(); ++i) {
    Print(spans[i], results[i]);
    // Every span is run and printed even when an earlier one failed; one violation anywhere
    // decides the exit status.
    violated = violated || results[i].violations > 0;
  }
  return violated ? kExitViolation : kExitOk;
}
