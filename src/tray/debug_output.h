#pragma once

#include <string_view>

// The tray program has no console: what it has to say goes to the system
// debugger channel (OutputDebugString, what DebugView and debuggers show),
// through the session's failure log so that each failure is told once.

namespace quillomere::tray {

void WriteDebugLine(std::string_view line);

// "what (error N)" with the thread's last error, for the failure log.
struct WithLastError {
  explicit WithLastError(const char* what);
  char text[128];
};

}  // namespace quillomere::tray
