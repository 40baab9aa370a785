#pragma once

#include "tray/module_path.h"

// What the tray program asks of its own process.

namespace quillomere::tray {

// Full path of the running executable, of any length Windows has; empty if
// it cannot be had.
FilePath ExecutablePath();

}  // namespace quillomere::tray
