#pragma once

#include <cstddef>
#include <string_view>

// How the tray tip's lines fit the record. When the tip says something new
// is the session's to tell.

namespace quillomere::tray {

// The lines, already in the tip's code page, joined by newlines into `out`:
// as many of them as fit in `capacity` bytes with the terminating NUL,
// dropping whole lines from the end, so that no character is ever cut in
// half. Returns the length written, NUL not counted.
std::size_t FitTipLines(const std::string_view* lines, std::size_t count, char* out, std::size_t capacity);

}  // namespace quillomere::tray
