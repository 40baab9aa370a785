#pragma once

#include <string>
#include <vector>

// The desktops' own tools (Plasma's, Hyprland's), run so that none of them
// can hold the program: each gets a bounded time and is ended after it.

namespace quillomere::linux_shell {

// Whether `program` is an executable on PATH.
bool OnPath(const char* program);

// Runs argv[0] from PATH with the signals a program normally has (ours are
// blocked for the loop's signalfd), its input from /dev/null, for at most
// `timeoutMs`. True when it exited with status 0; else why in `why`, with
// the first line the tool wrote. Nothing it writes reaches our own output.
bool RunDesktopTool(const std::vector<std::string>& argv, int timeoutMs, std::string& why);

}  // namespace quillomere::linux_shell
