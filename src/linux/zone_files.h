#pragma once

#include <string_view>

// Which files decide the machine's zone, and which of their changes the zone
// watch wakes for. The C library reads /etc/localtime; the hemisphere reads
// the zone's name from that link's target, or from Debian's /etc/timezone
// when /etc/localtime is a copy.

namespace quillomere::linux_shell {

inline constexpr std::string_view kLocaltimeName = "localtime";
inline constexpr std::string_view kTimezoneName = "timezone";

// What one watch looks at: a zone file itself (the link, or the file it
// leads to), or the folder, while a file whose appearance would decide the
// zone is missing.
enum class ZoneWatchRole { kFile, kFolder };

// Whether an event of a watch changes the zone. Every event a file's own
// watch reports does (it was written, replaced, removed, or its watch ended
// with it); on the folder, only one that names a zone file, or the end of
// the folder's own watch.
bool ZoneEventMatters(ZoneWatchRole role, std::string_view name);

// What was there when the watches were set.
struct ZoneFilesFound {
  bool localtime = false;        // /etc/localtime, a link or a file
  bool localtimeIsLink = false;  // the zone's name is then its target
  bool timezone = false;         // /etc/timezone
};

// Whether the folder must be watched as well. A folder watch wakes for every
// file written in /etc (an installer writes hundreds), so it is set only
// while the zone can still appear: no /etc/localtime at all, or a copy with
// no /etc/timezone to name it. A present file is watched on its own, and
// its replacement or removal re-sets the watches.
bool NeedsFolderWatch(const ZoneFilesFound& found);

}  // namespace quillomere::linux_shell
