/*
 * Finds the program's data by looking for a "cursors" folder near the executable. For
 * /usr/bin/quillomere it tries /usr/bin, then /usr/share/quillomere.
 */
#include "linux/desktop/data_folder.h"

#include <system_error>

namespace quillomere::linux_shell {

namespace fs = std::filesystem;

std::optional<fs::path> DataFolderOf(const fs::path& executable) {
  const fs::path folder = executable.parent_path();
  for (const fs::path& candidate : {folder, folder.parent_path() / "share" / "quillomere"}) {
    std::error_code error;
    // With the error code a missing or unreadable candidate counts as false instead of throwing.
    if (fs::is_directory(candidate / "cursors", error)) return candidate;
  }
  return std::nullopt;
}

std::optional<fs::path> ProgramDataFolder() {
  std::error_code error;
  const fs::path executable = fs::read_symlink("/proc/self/exe", error);
  if (error) return std::nullopt;
  return DataFolderOf(executable);
}

}  // namespace quillomere::linux_shell
