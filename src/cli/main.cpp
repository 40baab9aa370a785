// quillomere-phase: the Moon's phase for any local instant, as the tray
// program would show it.

#include <cstdio>
#include <ctime>
#include <iostream>
#include <string>
#include <string_view>

#include "cli/instant.h"
#include "cli/phase_report.h"
#include "product.h"

namespace {

using quillomere::ClockFields;
namespace cli = quillomere::cli;

constexpr int kExitOk = 0;
constexpr int kExitBadInput = 2;

constexpr char kUsage[] =
    "Usage: quillomere-phase [--json] [--at INSTANT | --at -]\n"
    "\n"
    "Prints the Moon's phase as Quillomere shows it in the mouse pointer.\n"
    "\n"
    "  --at INSTANT  local wall-clock time YYYY-MM-DDThh:mm:ss (read as UTC+9,\n"
    "                as the tray program reads its clock); default: now\n"
    "  --at -        read one instant per line from standard input\n"
    "  --json        one JSON object per instant, on one line\n"
    "  --help        show this help\n"
    "  --version     show the version\n"
    "\n"
    "Exit status: 0 when every instant was answered, 2 on bad input.\n";

ClockFields LocalNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &now);
#else
  localtime_r(&now, &local);
#endif
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
          local.tm_hour,        local.tm_min,     local.tm_sec};
}

void Print(const cli::PhaseReport& report, bool json) {
  std::cout << (json ? cli::FormatJson(report) : cli::FormatText(report));
}

// "where" is empty for --at, "line N: " in batch mode.
bool Answer(std::string_view text, bool json, const std::string& where) {
  const cli::ParsedInstant parsed = cli::ParseInstant(text);
  if (!parsed.ok) {
    std::cerr << "quillomere-phase: " << where << "invalid instant \"" << text << "\": " << parsed.error
              << "\n";
    return false;
  }
  Print(cli::ComputeReport(std::string(text), parsed.value), json);
  return true;
}

int RunBatch(bool json) {
  int status = kExitOk;
  std::string line;
  bool first = true;
  for (long number = 1; std::getline(std::cin, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();  // files written on Windows
    if (line.empty()) continue;
    if (!json && !first) std::cout << "\n";
    if (Answer(line, json, "line " + std::to_string(number) + ": ")) {
      first = false;
    } else {
      status = kExitBadInput;
    }
  }
  return status;
}

int UsageError(const std::string& message) {
  std::cerr << "quillomere-phase: " << message << "\nTry 'quillomere-phase --help'.\n";
  return kExitBadInput;
}

}  // namespace

int main(int argc, char** argv) {
  bool json = false;
  bool haveAt = false;
  std::string at;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::cout << kUsage;
      return kExitOk;
    }
    if (arg == "--version") {
      std::cout << quillomere::kVersionText << "\n";
      return kExitOk;
    }
    if (arg == "--json") {
      json = true;
    } else if (arg == "--at") {
      if (i + 1 >= argc) return UsageError("--at needs an instant, or - for standard input");
      at = argv[++i];
      haveAt = true;
    } else if (arg.rfind("--at=", 0) == 0) {
      at = std::string(arg.substr(5));
      haveAt = true;
    } else {
      return UsageError("unknown argument \"" + std::string(arg) + "\"");
    }
  }

  if (haveAt && at == "-") return RunBatch(json);
  if (haveAt) return Answer(at, json, "") ? kExitOk : kExitBadInput;

  const ClockFields now = LocalNow();
  Print(cli::ComputeReport(cli::FormatInstant(now), now), json);
  return kExitOk;
}
