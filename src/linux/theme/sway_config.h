#pragma once

#include <string>
#include <string_view>

// The cursor theme a sway configuration gives its seats, read from the
// configuration text sway itself hands out (GET_CONFIG): sway keeps no query
// for the theme a seat shows now, and the environment it gives programs
// names whatever was set last, the Moon's included.

namespace quillomere::linux_shell {

struct SwayCursorConfig {
  bool set = false;    // a `seat * | seat0 xcursor_theme` line was found
  std::string theme;   // its theme
  int size = 0;        // its size, 0 when not given
};

// The last `xcursor_theme` for `*` or `seat0`, on one line (`seat * xcursor_theme T 24`)
// or in a block (`seat seat0 { xcursor_theme T }`), quotes taken off. A theme
// named through a variable cannot be known and reads as not set.
SwayCursorConfig ReadSwayCursorConfig(std::string_view config);

// `text` as one argument of a sway command: in double quotes, with quotes
// and backslashes escaped, so that no `;` or space in it starts another
// command or argument.
std::string SwayQuoted(std::string_view text);

}  // namespace quillomere::linux_shell
