/*
 * Builds a desktop entry from a template and, for autostart, writes it under the user's
 * configuration folder. WriteAutostartEntry takes the program's path from /proc/self/exe and the
 * target from the environment, and gives up before touching the disk if either is unknown.
 */
#include "linux/desktop/autostart_entry.h"

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string_view>
#include <system_error>

#include "linux/desktop/desktop_entry_text.h"

namespace quillomere::linux_shell {

namespace fs = std::filesystem;

namespace {

// Exec quoting: inside double quotes, ", `, $ and \ take a backslash, and
// the file's own backslashes are doubled once more for the string escape.
std::string QuotedExec(const std::string& path) {
  std::string out = "\"";
  for (char c : path) {
    if (c == '"' || c == '`' || c == '$') out += "\\";
    // One backslash in the path comes out as four: three added here, then the character itself.
    if (c == '\\') out += "\\\\\\";
    // A lone % would start a field code in Exec, so "50%" becomes "50%%".
    if (c == '%') out += '%';
    out += c;
  }
  return out + "\"";
}

}  // namespace

std::string DesktopEntry(const fs::path& executable, bool autostart) {
  std::string entry = kDesktopEntryTemplate;
  constexpr std::string_view kExec = "@QUILLOMERE_EXEC@";
  const std::size_t at = entry.find(kExec);
  if (at != std::string::npos) entry.replace(at, kExec.size(), QuotedExec(executable.string()));
  if (autostart) entry += "X-GNOME-Autostart-enabled=true\n";
  return entry;
}

// Only absolute values count: "conf" and "/home/u" give
// /home/u/.config/autostart/quillomere.desktop.
fs::path AutostartEntryPath(const char* configHome, const char* home) {
  if (configHome != nullptr && *configHome == '/') return fs::path(configHome) / "autostart" / "quillomere.desktop";
  if (home != nullptr && *home == '/') return fs::path(home) / ".config" / "autostart" / "quillomere.desktop";
  return {};
}

int WriteAutostartEntry() {
  std::error_code error;
  const fs::path executable = fs::read_symlink("/proc/self/exe", error);
  const fs::path path = AutostartEntryPath(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
  if (error || path.empty()) {
    std::cerr << "quillomere: cannot tell where the autostart entry goes\n";
    return 1;
  }
  // The error is not tested here: if the folder is still missing, the stream cannot open and the
  // check below reports it.
  fs::create_directories(path.parent_path(), error);
  std::ofstream out(path, std::ios::trunc);
  out << DesktopEntry(executable, true);
  // Closing flushes the buffer, so a failed write shows in the stream's state before it is tested.
  out.close();
  if (!out) {
    std::cerr << "quillomere: cannot write " << path << '\n';
    return 1;
  }
  std::cout << "Quillomere starts with your desktop from now on: " << path.string() << '\n';
  return 0;
}

}  // namespace quillomere::linux_shell
