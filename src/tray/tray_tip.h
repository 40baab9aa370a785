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

// The tray's tip: "Quillomere", the phase line, the events line. When all
// three do not fit, the phase line first loses the space before its "%"
// ("100% 欠けていく月"): at 100 % with the longest dates the tip is 64
// bytes in either code page, one more than the field's 63. Then as above.
// An empty line (no event before 10000) is left out. In CP932 a space or a
// "%" is never part of a two-byte character, so the bytes may be searched.
std::size_t FitTrayTip(std::string_view product, std::string_view phase, std::string_view events, char* out,
                       std::size_t capacity);

}  // namespace quillomere::tray
