#pragma once

#include <filesystem>
#include <optional>

// Where the program's own files are: the folder of the running executable
// when the cursors sit beside it (a build tree: bin/cursors/), else the
// install prefix's share/quillomere. Never the current folder, so that a
// start from anywhere finds the same files and no file planted there is read.

namespace quillomere::linux_shell {

// The first of exe's folder and exe's folder/../share/quillomere that holds
// a "cursors" folder; empty when neither does.
std::optional<std::filesystem::path> DataFolderOf(const std::filesystem::path& executable);

// The same for the running program (/proc/self/exe).
std::optional<std::filesystem::path> ProgramDataFolder();

}  // namespace quillomere::linux_shell
