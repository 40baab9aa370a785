// quillomere-accuracy: the program's phase pipeline against ERFA (and, on a
// subset of instants, libnova) over a span of local wall-clock time.

#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "accuracy/events.h"
#include "accuracy/report.h"
#include "accuracy/sampler.h"
#include "common/arguments.h"

namespace {

namespace qb = quillomere::bench;

// These are the statuses a calling script sees. kExitFailed covers measurements out of limits as
// well as data files that could not be written, while kExitUsage is returned before any sample or
// event is computed.
constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

// Above these the harness itself is broken (a frame or time-scale slip shows
// up as tens of arcseconds at least): the two theories agree far better.
constexpr double kHarnessSunLimit = 1.0;    // arcsec
// Much looser than the Sun's limit because ERFA's short lunar series is itself some 10" from the
// full theory libnova uses.
constexpr double kHarnessMoonLimit = 20.0;  // arcsec

// The defaults and limits quoted here are plain text, repeated from main, SampleSpan and the limit
// constants. Nothing ties them together, so a change to one needs the same change here.
constexpr char kUsage[] =
    "Usage: quillomere-accuracy [options]\n"
    "\n"
    "Compares the program's Sun and Moon longitudes, elongation, illuminated\n"
    "fraction, whole percent and cursor file with ERFA (eraMoon98, eraEpv00;\n"
    "apparent longitudes of date) at every sample of a span of local (UTC+9)\n"
    "time, and libnova with ERFA on a subset as a check of the harness.\n"
    "\n"
    "  --from DATE         first local instant, YYYY-MM-DD[Thh:mm] (1950-01-01)\n"
    "  --to DATE           end, exclusive (2050-01-01)\n"
    "  --step MINUTES      between samples (10)\n"
    "  --check-every N     libnova at every N-th sample, 0 for none (145)\n"
    "  --lunation DATE     start of the 30 days recorded for the lunation plot\n"
    "                      (2024-01-11T20:57, a new Moon)\n"
    "  --threads N         worker threads (2)\n"
    "  --out DIR           also write accuracy-century.dat and accuracy-lunation.dat\n"
    "  --zone UTC+H[:MM]   the time zone of a machine's clock (UTC+9, UTC+1, UTC-8):\n"
    "                      also reports the cursor file shown the old way, with\n"
    "                      that local clock read as UTC+9\n"
    "\n"
    "  --events            instead: every full and new Moon of the span (from the\n"
    "                      program's search, phase/moon_events.h) against the\n"
    "                      instant the apparent elongation reaches 180 or 0\n"
    "                      degrees, on TT (libnova, ERFA) and on the clock (libnova);\n"
    "                      largest, RMS and mean error in seconds, the share of\n"
    "                      the same rounded minute, by century\n"
    "\n"
    "Exit status: 0 done, 1 invalid samples or a harness check beyond 1\" (Sun)\n"
    "or 20\" (Moon) or, with --events, an event on TT more than 2 s from libnova's\n"
    "within 1950-2025, 20 s from it elsewhere or 60 s from ERFA's, 2 bad usage.\n";

// "UTC+9", "UTC-8", "UTC+5:30", "UTC": minutes east of UTC.
std::optional<std::int64_t> ParseZone(std::string_view text) {
  // substr clips at the end of the text, so input shorter than three characters compares unequal
  // instead of throwing.
  if (text.substr(0, 3) != "UTC") return std::nullopt;
  text.remove_prefix(3);
  if (text.empty()) return 0;
  const char sign = text.front();
  if (sign != '+' && sign != '-') return std::nullopt;
  text.remove_prefix(1);
  // Without a colon, find gives npos and the hours take all the remaining text. With "5:30" the
  // hours are "5" and the minutes "30".
  const std::size_t colon = text.find(':');
  const auto hours = qb::ParseInteger(text.substr(0, colon), 0, 14);
  const auto minutes = colon == std::string_view::npos ? std::optional<std::int64_t>(0)
                                                       : qb::ParseInteger(text.substr(colon + 1), 0, 59);
  if (!hours || !minutes) return std::nullopt;
  // The sign is applied to the whole sum, so "UTC-5:30" gives -(300 + 30) = -330 rather than -300
  // + 30 = -270.
  const std::int64_t total = *hours * 60 + *minutes;
  return sign == '-' ? -total : total;
}

}  // namespace

// Defaults are set first, options overwrite them in the order given, and the span is checked once
// all are read. Control then goes either to the event comparison or to the sampling run, each with
// its own exit rule.
int main(int argc, char** argv) {
  qb::SampleSpan span;
  span.fromMinute = *qb::ParseLocalMinute("1950-01-01");
  span.toMinute = *qb::ParseLocalMinute("2050-01-01");
  span.lunationFromMinute = *qb::ParseLocalMinute("2024-01-11T20:57");
  std::string outDir;
  bool events = false;

  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help") {
      std::cout << kUsage;
      return kExitOk;
    }
    // Takes no value, so it must be handled before the next argument is consumed; further down it
    // would swallow the option after it.
    if (arg == "--events") {
      events = true;
      continue;
    }
    // The name has not been looked up yet, so a known option without its value and an unknown last
    // argument both end here.
    if (i + 1 >= argc) {
      std::cerr << "quillomere-accuracy: unknown option or missing value: " << arg << "\n" << kUsage;
      return kExitUsage;
    }
    const std::string_view value = argv[++i];
    bool ok = true;
    if (arg == "--from" || arg == "--to" || arg == "--lunation") {
      const auto m = qb::ParseLocalMinute(value);
      ok = m.has_value();
      // The nested conditional yields the field itself, not a copy, so one assignment serves all
      // three options. The test of ok keeps an empty optional from being dereferenced.
      if (ok) (arg == "--from" ? span.fromMinute : arg == "--to" ? span.toMinute : span.lunationFromMinute) = *m;
    } else if (arg == "--step") {
      const auto n = qb::ParseInteger(value, 1, 525960);
      ok = n.has_value();
      if (ok) span.stepMinutes = *n;
    } else if (arg == "--check-every") {
      // Zero is allowed here, unlike for the step: it turns the libnova check off, and the harness
      // maxima then stay at 0 and pass the limits at the end.
      const auto n = qb::ParseInteger(value, 0, 1'000'000'000);
      ok = n.has_value();
      if (ok) span.checkEvery = *n;
    } else if (arg == "--threads") {
      const auto n = qb::ParseInteger(value, 1, 256);
      ok = n.has_value();
      if (ok) span.threads = static_cast<int>(*n);
    } else if (arg == "--zone") {
      const auto z = ParseZone(value);
      ok = z.has_value();
      if (ok) span.zoneMinutes = *z;
    } else if (arg == "--out") {
      // An empty outDir later means that no files are wanted, so an empty value is refused here.
      outDir = std::string(value);
      ok = !outDir.empty();
    } else {
      std::cerr << "quillomere-accuracy: unknown option: " << arg << "\n" << kUsage;
      return kExitUsage;
    }
    if (!ok) {
      std::cerr << "quillomere-accuracy: bad value for " << arg << "\n";
      return kExitUsage;
    }
  }
  // Checked after the loop because options come in any order and one bound may clash with the
  // other's default: --from 2060-01-01 alone fails against the end of 2050-01-01.
  if (span.toMinute <= span.fromMinute) {
    std::cerr << "quillomere-accuracy: --to must be later than --from\n";
    return kExitUsage;
  }
  // ERFA's eraMoon98 and eraEpv00, and the model of Delta T, hold 1900-2100.
  if (span.fromMinute < *qb::ParseLocalMinute("1900-01-02") ||
      span.toMinute > *qb::ParseLocalMinute("2100-01-01")) {
    // The bounds are local time. Midnight on 1900-01-02 is 15:00 UTC the day before, still within
    // 1900, whereas local midnight on 1900-01-01 would fall in 1899.
    std::cerr << "quillomere-accuracy: the reference holds from 1900-01-02 to 2100-01-01\n";
    return kExitUsage;
  }

  // This branch returns before sampling, so the step, check, lunation, thread, zone and output
  // options are parsed but have no effect with --events.
  if (events) {
    // The span is local (UTC+9) time, as for the samples.
    const std::int64_t from = (span.fromMinute - qb::kLocalOffsetMinutes) * 60;
    // Local minute 0 becomes (0 - 540) * 60 = -32400, which is 1969-12-31T15:00:00Z.
    const std::int64_t to = (span.toMinute - qb::kLocalOffsetMinutes) * 60;
    const qb::EventResults r = qb::CompareEvents(from, to);
    qb::WriteEventReport(std::cout, from, to, r);
    // The report is already written, so a run that misses the goal still shows its figures.
    return qb::EventsMeetTheGoal(r) ? kExitOk : kExitFailed;
  }

  const qb::SampleResults results = qb::Sample(span);
  qb::WriteReport(std::cout, span, results);
  if (!outDir.empty() && !qb::WriteDataFiles(outDir, results, span)) {
    std::cerr << "quillomere-accuracy: cannot write the data files in " << outDir << "\n";
    return kExitFailed;
  }

  // A run that measured nothing would have zero errors everywhere, so an empty count is treated as
  // a failure.
  bool failed = results.invalidSamples > 0 || results.all.count == 0;
  if (results.harness.sun.maxAbs > kHarnessSunLimit || results.harness.moon.maxAbs > kHarnessMoonLimit) {
    std::cerr << "quillomere-accuracy: the two references disagree more than they can; the harness is wrong\n";
    failed = true;
  }
  return failed ? kExitFailed : kExitOk;
}
