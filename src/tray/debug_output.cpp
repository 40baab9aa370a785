/*
 * Writes prefixed lines to the debugger and formats failures with their Windows error code.
 */
#include "tray/debug_output.h"

#include <windows.h>

#include <cstdio>

#include "tray/wide_text.h"

namespace quillomere::tray {

void WriteDebugLine(std::string_view line) {
  WideText<256> text("Quillomere: ");
  text.Append(line).Append("\n");
  ::OutputDebugStringW(text.c_str());
}

// Construct it right after the failed call, before another call replaces the last error.
WithLastError::WithLastError(const char* what) {
  std::snprintf(text, sizeof text, "%s (error %lu)", what, static_cast<unsigned long>(::GetLastError()));
}

}  // namespace quillomere::tray
