#pragma once

#include <string>
#include <string_view>

// Text from the user (an argument, a line of input, the environment) made
// safe to echo in a message on a terminal: quoted, with what a terminal
// would act on or cannot show written out as escapes, and cut short.

namespace quillomere::cli {

// "text" in double quotes. Control characters (C0, DEL, C1), the bidi
// controls that reorder what follows (U+202A-U+202E, U+2066-U+2069) and
// bytes that are not UTF-8 become \xNN (bytes) or \uNNNN; a quote and a
// backslash are escaped. Past `limit` characters of the escaped text the
// rest is left out and "…" ends the quote, so a line of megabytes gives a
// message of a line.
std::string QuoteForMessage(std::string_view text, std::size_t limit = 80);

}  // namespace quillomere::cli
