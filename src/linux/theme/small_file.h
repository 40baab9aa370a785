#pragma once

#include <cstddef>
#include <string>

// The small files the theme mode reads (an index.theme, a cursor, the
// saved record, kcminputrc), read whole with a bound, so that a huge or
// endless file (a FIFO, /dev/zero behind a link) cannot take the memory,
// and a caller that edits a file never writes back a part of it.

namespace quillomere::linux_shell {

enum class SmallFile { kRead, kMissing, kUnreadable, kNotRegular, kTooLarge };

enum class Links {
  kNever,   // a link at the end of the name is refused (kUnreadable, ELOOP)
  kFollow,  // a link is read through, as loaders and editors do
};

// Reads the regular file `name` (relative to the folder `at`, or AT_FDCWD)
// of at most `largest` bytes into `text`; `text` is empty unless kRead.
// errno tells why after kUnreadable.
SmallFile ReadSmallFile(int at, const char* name, std::size_t largest, Links links, std::string& text);

}  // namespace quillomere::linux_shell
