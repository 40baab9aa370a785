// quillomere-phase: the Moon's phase for any instant, as the tray program
// would show it.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "cli/batch.h"
#include "cli/instant.h"
#include "cli/phase_report.h"
#include "cli/safe_text.h"
#include "platform/clock.h"
#include "platform/user_region.h"
#include "platform/zone_check.h"
#include "product.h"

namespace {

using quillomere::Hemisphere;
namespace cli = quillomere::cli;
namespace platform = quillomere::platform;

constexpr int kExitOk = 0;
constexpr int kExitCannotReadOrWrite = 1;
constexpr int kExitBadInput = 2;

constexpr char kUsage[] =
    "Usage: quillomere-phase [--json] [--hemisphere north|south] [--at INSTANT | --at -]\n"
    "\n"
    "Prints the Moon's phase as Quillomere shows it in the mouse pointer, and the\n"
    "next full and new Moon after the instant.\n"
    "\n"
    "  --at INSTANT   YYYY-MM-DDThh:mm:ss followed by Z, +hh:mm or -hh:mm, or by\n"
    "                 nothing for this machine's local time; default: now\n"
    "  --at -         read one instant per line from standard input\n"
    "  --hemisphere H north or south: which way round the Moon is seen; default:\n"
    "                 as the program takes it (Windows: the region setting;\n"
    "                 Linux: the place of the time zone, else the territory of\n"
    "                 LC_ALL, LC_TIME or LANG)\n"
    "  --json         one JSON object per instant, on one line\n"
    "  --help         show this help\n"
    "  --version      show the version\n"
    "\n"
    "Exit status: 0 when every instant was answered, 1 when standard input could\n"
    "not be read or the output not written, 2 on bad input.\n";

struct Options {
  bool json = false;
  Hemisphere hemisphere = Hemisphere::kNorth;
  std::string hemisphereSource;
};

// The report is taken by value so that the source can be filled in here; ComputeReport leaves it
// empty, and only the text form prints it.
void Print(cli::PhaseReport report, const Options& options) {
  report.hemisphereSource = options.hemisphereSource;
  std::cout << (options.json ? cli::FormatJson(report) : cli::FormatText(report));
}

// "where" is empty for --at, "line N: " in batch mode.
bool Answer(std::string_view text, const Options& options, const std::string& where, cli::Batch* batch = nullptr) {
  const cli::ResolvedInstant instant = cli::ReadInstant(text, platform::LocalOffsetAt);
  if (!instant.ok) {
    // Goes out at once, while batch answers may still wait in their buffer, so on a shared
    // terminal a message can precede the answers to earlier lines.
    std::cerr << "quillomere-phase: " << where << "invalid instant " << cli::QuoteForMessage(text) << ": "
              << instant.error << "\n";
    return false;
  }
  // The batch reuses events kept from earlier lines; a single instant computes both afresh below
  // and goes through std::cout.
  if (batch) {
    batch->Answer(instant.utcSeconds, instant.offsetSeconds);
    return true;
  }
  Print(cli::ComputeReport(instant.utcSeconds, instant.offsetSeconds, options.hemisphere, platform::LocalOffsetAt),
        options);
  return true;
}

int CannotReadOrWrite(const char* what, int error) {
  std::cerr << "quillomere-phase: cannot " << what << ": " << std::strerror(error) << "\n";
  return kExitCannotReadOrWrite;
}

// Bad lines do not stop the run: each is reported, and the status turns to 2 and stays there
// whatever follows.
int RunBatch(const Options& options) {
  int status = kExitOk;
  cli::Batch batch(options.hemisphere, options.json, platform::LocalOffsetAt);
  batch.SetHemisphereSource(options.hemisphereSource);
  std::string_view line;
  bool first = true;
  // Counts blank and overlong lines too, so the number in a message matches the line's place in
  // the input.
  for (long number = 1;; ++number) {
    const cli::Batch::Next next = batch.NextLine(line);
    if (next == cli::Batch::Next::kEnd) break;
    if (next == cli::Batch::Next::kTooLong) {
      std::cerr << "quillomere-phase: line " << number << ": longer than " << cli::kMaxLineBytes
                << " bytes, not read\n";
      status = kExitBadInput;
      continue;
    }
    // Outside Windows the '\r' of a CR LF file arrives here, and ParseInstant, which accepts
    // nothing after the instant, would refuse the line.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);  // files written on Windows
    // A line of blanks is as empty as an empty one.
    if (line.find_first_not_of(" \t") == std::string_view::npos) continue;
    if (!options.json && !first) batch.Write("\n");
    if (Answer(line, options, "line " + std::to_string(number) + ": ", &batch)) {
      first = false;
    } else {
      status = kExitBadInput;
    }
  }
  // Explicit, since the destructor's flush would come after writeError had been looked at.
  batch.Flush();
  // The answers already given stand; what could not be read or written is
  // a failure of its own, whatever the lines were.
  if (batch.writeError() != 0) return CannotReadOrWrite("write to standard output", batch.writeError());
  if (batch.readError() != 0) return CannotReadOrWrite("read standard input", batch.readError());
  return status;
}

// Output written through std::cout and stdout only fails for sure at the
// flush: a full disk or a closed descriptor is status 1, not a silent 0.
int Finish(int status) {
  // Cleared so that errno afterwards belongs to these flushes; std::cout goes first because by
  // default its text passes through stdout.
  errno = 0;
  std::cout.flush();
  const bool failed = !std::cout || std::fflush(stdout) != 0 || std::ferror(stdout) != 0;
  if (failed) return CannotReadOrWrite("write to standard output", errno != 0 ? errno : EIO);
  return status;
}

int UsageError(const std::string& message) {
  std::cerr << "quillomere-phase: " << message << "\nTry 'quillomere-phase --help'.\n";
  return kExitBadInput;
}

// Exact lower-case words only: "North" or an empty value gives nullopt, which main turns into a
// usage error.
std::optional<Hemisphere> ParseHemisphere(std::string_view word) {
  if (word == "north") return Hemisphere::kNorth;
  if (word == "south") return Hemisphere::kSouth;
  return std::nullopt;
}

}  // namespace

// Arguments are read left to right: --help and --version answer as soon as they are reached,
// before anything later is checked, and a repeated --at or --hemisphere takes the last value. Only
// then are the time zone and hemisphere settled and one of three modes chosen: a batch, one given
// instant, or now.
int main(int argc, char** argv) {
  Options options;
  std::optional<Hemisphere> hemisphere;
  std::optional<std::string> at;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::cout << kUsage;
      return Finish(kExitOk);
    }
    if (arg == "--version") {
      std::cout << quillomere::kVersionMessage << "\n";
      return Finish(kExitOk);
    }
    // "--name value" or "--name=value".
    auto value = [&](std::string_view name, std::optional<std::string>& out) {
      if (arg == name) {
        // Returning false here lets the chain below reach its "needs a value" branch.
        if (i + 1 >= argc) return false;
        // Moves the outer loop's i as well, so the value is not taken for an option.
        out = argv[++i];
        return true;
      }
      // For "--hemisphere=south" the name is 12 characters, arg[12] is '=' and the value is
      // "south"; "--hemispheres" fails the '=' test and ends as an unknown argument.
      if (arg.size() > name.size() && arg.substr(0, name.size()) == name && arg[name.size()] == '=') {
        out = std::string(arg.substr(name.size() + 1));
        return true;
      }
      return false;
    };
    std::optional<std::string> word;
    if (arg == "--json") {
      options.json = true;
    } else if (value("--at", at)) {
    } else if (value("--hemisphere", word)) {
      hemisphere = ParseHemisphere(*word);
      if (!hemisphere) return UsageError("invalid hemisphere " + cli::QuoteForMessage(*word) + ": expected north or south");
    } else if (arg == "--at" || arg == "--hemisphere") {
      return UsageError(std::string(arg) + " needs a value");
    } else {
      return UsageError("unknown argument " + cli::QuoteForMessage(arg));
    }
  }
  // A warning only: the run goes on. It is written to standard error, so it does not mix with the
  // reports on standard output.
  if (const char* tz = platform::UnknownTimeZone(); tz != nullptr) {
    std::cerr << "quillomere-phase: TZ names no time zone this system has (" << cli::QuoteForMessage(tz)
              << "): local times are UTC, as the C library reads them\n";
  }
  if (hemisphere) {
    options.hemisphere = *hemisphere;
    options.hemisphereSource = "--hemisphere";
  } else {
    const platform::HemisphereReading reading = platform::ReadUserHemisphere();
    options.hemisphere = reading.hemisphere;
    options.hemisphereSource = reading.source;
  }

  // Batch mode flushes and checks its own output; the other two modes print through std::cout and
  // need Finish to notice a failed write.
  if (at && *at == "-") return RunBatch(options);
  if (at) return Finish(Answer(*at, options, "") ? kExitOk : kExitBadInput);

  // Read once, so that the offset and the report belong to the same second.
  const std::int64_t now = platform::UtcNow();
  const std::optional<int> offset = platform::LocalOffsetAt(now);
  // When the system cannot tell the offset, the instant is shown in UTC: offset 0 prints as Z.
  Print(cli::ComputeReport(now, offset ? *offset : 0, options.hemisphere, platform::LocalOffsetAt), options);
  return Finish(kExitOk);
}
