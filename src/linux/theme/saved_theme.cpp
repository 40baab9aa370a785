/*
 * Keeps the user's cursor setting in a small text file, a header followed by one line per backend,
 * so that it can be put back later. Load, Save and Forget read the file through ReadRecordFile and
 * split its lines with ParseLine. The two that change it carry the other backends' lines over with
 * OtherRecords and replace the whole file through WriteRecord. Save applies the same name checks
 * as Load, so a theme that Load would refuse is not stored. An empty path means there is nowhere
 * to keep a record, and all three test for it first.
 */
#include "linux/theme/saved_theme.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <system_error>
#include <vector>

#include "linux/theme/moon_themes.h"
#include "linux/theme/small_file.h"

namespace quillomere::linux_shell {

namespace fs = std::filesystem;

namespace {

// Load and OtherRecords compare the whole first line with this, so changing it makes records
// already on disk refused by Load and dropped at the next Save.
constexpr std::string_view kHeader = "quillomere cursor setting 1";
// Far more than any number of desktops' records needs; a larger file is not ours.
constexpr std::size_t kLargestRecord = 16 * 1024;
// Counted in bytes, not letters: 128 two-byte letters make 256 bytes and are refused.
constexpr std::size_t kLongestTheme = 255;

// Decodes one sequence per turn: the lead byte gives the number of bytes to follow and the top
// bits, and each following byte adds six more. C3 A9 starts with code 3 and ends as (3 << 6) |
// 0x29 = 0xE9, which passes; C0 80 decodes to 0, below the 0x80 a two-byte form must reach, and
// fails.
bool IsUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto byte = static_cast<unsigned char>(text[i]);
    int more = 0;
    std::uint32_t code = 0;
    if (byte < 0x80) {
      ++i;
      continue;
    } else if ((byte & 0xE0) == 0xC0) {
      more = 1;
      code = byte & 0x1F;
    } else if ((byte & 0xF0) == 0xE0) {
      more = 2;
      code = byte & 0x0F;
    } else if ((byte & 0xF8) == 0xF0) {
      more = 3;
      code = byte & 0x07;
    } else {
      return false;
    }
    // A sequence cut off by the end of the text fails here, before the loop below could read past
    // it.
    if (i + static_cast<std::size_t>(more) >= text.size()) return false;
    for (int k = 1; k <= more; ++k) {
      const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogates and values past Unicode's end.
    static constexpr std::uint32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
    if (code < kLeast[more] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += static_cast<std::size_t>(more) + 1;
  }
  return true;
}

// One line of the record: the backend, then "set" and the theme, or "unset".
bool ParseLine(std::string_view line, std::string_view& backend, ThemeSetting& setting, bool& wellFormed) {
  // Two answers: the return value says whether a backend could be split off at all, `wellFormed`
  // whether the rest makes sense. Load needs both, to skip a stray line but refuse a damaged one
  // of its own backend. `backend` is a view into `line` and lasts no longer than it does.
  wellFormed = false;
  const std::size_t tab = line.find('\t');
  if (tab == std::string_view::npos) return false;
  backend = line.substr(0, tab);
  const std::string_view rest = line.substr(tab + 1);
  if (rest == "unset") {
    setting = ThemeSetting::Unset();
    wellFormed = true;
    return true;
  }
  // The tab after "set" is required, so "set" and a tab with nothing behind them is a value that
  // is set and empty, which differs from "unset".
  if (rest.substr(0, 4) != "set\t") return true;
  setting = ThemeSetting::Of(std::string(rest.substr(4)));
  wellFormed = true;
  return true;
}

// The inverse of ParseLine: backend "sway" with theme "Adwaita" gives "sway", tab, "set", tab,
// "Adwaita" and a line end.
std::string LineOf(const std::string& backend, const ThemeSetting& setting) {
  return backend + (setting.set ? "\tset\t" + setting.theme : std::string("\tunset")) + "\n";
}

// The record as it is on disk, never through a link; empty when there is
// none. `refused` says why a file that is there cannot be taken.
std::string ReadRecordFile(const fs::path& file, std::string& refused) {
  std::string text;
  switch (ReadSmallFile(AT_FDCWD, file.c_str(), kLargestRecord, Links::kNever, text)) {
    // A missing file leaves `refused` empty, so Load takes it as no record rather than as an
    // error.
    case SmallFile::kRead:
    case SmallFile::kMissing:
      break;
    case SmallFile::kUnreadable:
      refused = std::string("cannot read it: ") + std::strerror(errno);
      break;
    case SmallFile::kNotRegular:
      refused = "it is not a regular file";
      break;
    case SmallFile::kTooLarge:
      refused = "it is larger than any record the program writes";
      break;
  }
  return text;
}

// The other desktops' lines of the record, which stay as they are.
std::string OtherRecords(const fs::path& file, const std::string& backend) {
  std::string ignored;
  std::istringstream lines(ReadRecordFile(file, ignored));
  std::string line;
  std::string others;
  // Without the right header nothing is carried over, and the caller's write then replaces the
  // file's content.
  if (!std::getline(lines, line) || line != kHeader) return others;
  while (std::getline(lines, line)) {
    std::string_view named;
    ThemeSetting kept;
    bool wellFormed = false;
    // Lines that do not parse are dropped here; getline took the line end off, so it is added
    // again.
    if (ParseLine(line, named, kept, wellFormed) && wellFormed && named != backend) others += line + "\n";
  }
  return others;
}

// Written beside and renamed into place, mode 600, never through a link,
// and on disk before the desktop is switched: a crash right after must find it.
bool WriteRecord(const fs::path& file, const std::string& lines, std::string& why) {
  const std::string text = std::string(kHeader) + "\n" + lines;
  const fs::path fresh = file.parent_path() / ("." + file.filename().string() + ".new");
  ::unlink(fresh.c_str());
  // O_EXCL makes the open fail if the name exists again after the unlink above, so the text goes
  // into a file created here, with its mode set from the start.
  const int fd = ::open(fresh.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    why = "cannot write " + EscapedForLine(fresh.string()) + ": " + std::strerror(errno);
    return false;
  }
  std::size_t done = 0;
  bool ok = true;
  while (ok && done < text.size()) {
    // A write may take just part of the text, so `done` moves on by what was taken; an interrupted
    // call is tried again.
    const ssize_t put = ::write(fd, text.data() + done, text.size() - done);
    if (put < 0 && errno == EINTR) continue;
    ok = put > 0;
    if (ok) done += static_cast<std::size_t>(put);
  }
  ok = ok && ::fsync(fd) == 0;
  // Kept now because the close below may change errno.
  int failure = ok ? 0 : errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    failure = errno;
  }
  // Until the rename succeeds the old record is untouched, so a failure at any earlier step leaves
  // it as it was.
  if (ok && ::rename(fresh.c_str(), file.c_str()) != 0) {
    ok = false;
    failure = errno;
  }
  if (!ok) {
    // A write that took nothing may leave no error number behind; EIO then stands in, so that the
    // message does not report success.
    why = "cannot write " + EscapedForLine(file.string()) + ": " + std::strerror(failure != 0 ? failure : EIO);
    ::unlink(fresh.c_str());
  }
  return ok;
}

}  // namespace

// Refusing control characters also keeps tabs and line ends out of the record, where they separate
// fields and lines.
bool IsThemeName(std::string_view name) {
  if (name.empty() || name.size() > kLongestTheme || name[0] == '.' || name[0] == '-') return false;
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F || c == '/' || c == '\\' || c == '"' || c == '\'' || c == '`') return false;
  }
  return IsUtf8(name);
}

// The cut counts bytes of the input, so the result can reach 320 characters and the dots when
// every byte is escaped. The backslash is escaped too, as \x5C, so that a literal one cannot be
// mistaken for the start of an escape.
std::string EscapedForLine(std::string_view text) {
  constexpr std::size_t kShown = 80;
  std::string out;
  for (const char c : text.substr(0, kShown)) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F && c != '\\') {
      out += c;
    } else {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      out += escaped;
    }
  }
  if (text.size() > kShown) out += "...";
  return out;
}

std::string Describe(const ThemeSetting& setting) {
  if (!setting.set) return "(not set)";
  if (setting.theme.empty()) return "(empty)";
  return EscapedForLine(setting.theme);
}

SavedTheme::SavedTheme(fs::path file, std::string backend) : file_(std::move(file)), backend_(std::move(backend)) {}

SavedTheme::Loaded SavedTheme::Load() const {
  Loaded loaded;
  if (file_.empty()) return loaded;
  std::string refused;
  const std::string text = ReadRecordFile(file_, refused);
  // Sets the result to refused and hands it back, so that every refusal below names the file in
  // the same way.
  const auto refuse = [&](const std::string& why) {
    loaded.found = Found::kRefused;
    loaded.why = "the saved cursor setting in " + EscapedForLine(file_.string()) + " is refused: " + why;
    return loaded;
  };
  if (!refused.empty()) return refuse(refused);
  if (text.empty()) return loaded;
  if (!IsUtf8(text)) return refuse("it is not UTF-8 text");
  std::istringstream lines(text);
  std::string line;
  if (!std::getline(lines, line) || line != kHeader) return refuse("it is not a record the program wrote");
  while (std::getline(lines, line)) {
    std::string_view backend;
    ThemeSetting setting;
    bool wellFormed = false;
    // Another backend's line is skipped even when damaged, so it cannot block this desktop's
    // setting.
    if (!ParseLine(line, backend, setting, wellFormed) || backend != backend_) continue;
    if (!wellFormed) return refuse("its line for " + backend_ + " is not one the program writes");
    // An empty value is let through, since a desktop may really hold one.
    if (setting.set && !setting.theme.empty() && !IsThemeName(setting.theme)) {
      return refuse("\"" + EscapedForLine(setting.theme) + "\" is not a cursor theme's name");
    }
    if (setting.set && IsMoonTheme(setting.theme)) {
      return refuse("it names " + setting.theme + ", one of the Moon's own themes");
    }
    // The loop goes on after a match: a later line for the same backend wins, and a bad one still
    // refuses the record.
    loaded.found = Found::kSetting;
    loaded.setting = setting;
  }
  return loaded;
}

bool SavedTheme::Save(const ThemeSetting& setting, std::string& why) const {
  if (file_.empty()) {
    why = "there is no folder to keep it in (neither XDG_STATE_HOME nor HOME is set)";
    return false;
  }
  if (setting.set && ((!setting.theme.empty() && !IsThemeName(setting.theme)) || IsMoonTheme(setting.theme))) {
    why = "\"" + EscapedForLine(setting.theme) + "\" is not a cursor theme of the user's";
    return false;
  }
  std::error_code error;
  // The error is not looked at here: if the folder is missing, the open in WriteRecord fails and
  // fills `why`.
  fs::create_directories(file_.parent_path(), error);
  // The old lines are read before the file is replaced; this backend's former line is left out of
  // them and the new one goes last.
  return WriteRecord(file_, OtherRecords(file_, backend_) + LineOf(backend_, setting), why);
}

void SavedTheme::Forget() const {
  if (file_.empty()) return;
  const std::string others = OtherRecords(file_, backend_);
  std::string why;
  // With no other backend's line to keep, or when the rewrite fails, the file itself is removed.
  if (others.empty() || !WriteRecord(file_, others, why)) ::unlink(file_.c_str());
}

// A relative or empty value counts as not set: "state" with home "/home/u" gives
// /home/u/.local/state/quillomere/cursor-theme.
fs::path SavedThemePath(const char* stateHome, const char* home) {
  if (stateHome != nullptr && *stateHome == '/') return fs::path(stateHome) / "quillomere" / "cursor-theme";
  if (home != nullptr && *home == '/') return fs::path(home) / ".local" / "state" / "quillomere" / "cursor-theme";
  return {};
}

}  // namespace quillomere::linux_shell
