#pragma once

#include <string>

// What the tray program asks of its own process.

namespace quillomere::tray {

// Full path of the running executable, of any length; empty if it cannot be
// had.
std::wstring ExecutablePath();

}  // namespace quillomere::tray
