#pragma once

// A TZ that names no zone, which the C library reads as UTC without a word:
// the command says so once, since every local time it shows is then UTC.

namespace quillomere::platform {

// TZ as set, when it names neither a zone file of the system's tz database
// nor a POSIX rule string; null otherwise (and always on Windows, whose
// zone is the system setting).
const char* UnknownTimeZone();

}  // namespace quillomere::platform
