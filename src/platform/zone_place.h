#pragma once

#include <optional>
#include <string>
#include <string_view>

// Where a time zone lies, from the tz database's own tables: the hemisphere
// on Linux comes from here first, since a machine's clock must have its zone
// right while its locale may be any language's (en_US.UTF-8 in Sydney).
// Pure text work on the files' contents; user_region_posix.cpp reads them.

namespace quillomere::platform {

// The zone's latitude sign in a table of zone.tab's or zone1970.tab's form
// (tab-separated: country codes, coordinates as +-DDMM[SS]+-DDDMM[SS], zone
// name, comment; '#' starts a comment line): true for south, false for north,
// nothing when the table does not list the zone.
std::optional<bool> ZoneIsSouth(std::string_view table, std::string_view zone);

// The zone a link names, from tzdata.zi's link lines ("L TARGET LINK"); empty
// when `link` is no link there.
std::string LinkTarget(std::string_view tzdataZi, std::string_view link);

// The zone name in a path into the zoneinfo tree, such as /etc/localtime's
// link "/usr/share/zoneinfo/Europe/Berlin" or "../usr/share/zoneinfo/posix/
// Europe/Berlin": the part after "zoneinfo/" without "posix/" or "right/".
// Empty for any other path.
std::string ZoneNameFromPath(std::string_view path);

// What TZ names, as glibc reads it: the text after an optional ':'. A path
// gives its zone name as above; anything else is a name to look for in the
// zoneinfo tree or a POSIX rule string ("UTC0", "<+03>-3", "EST5EDT"), which
// `isZoneFile` tells apart. Empty when TZ names no zone file.
template <typename IsZoneFile>
std::string ZoneNameFromTz(std::string_view tz, IsZoneFile isZoneFile) {
  if (!tz.empty() && tz.front() == ':') tz.remove_prefix(1);
  if (tz.empty()) return {};
  if (tz.front() == '/') return ZoneNameFromPath(tz);
  // glibc refuses names that climb out of the tree.
  if (tz.find("..") != std::string_view::npos) return {};
  return isZoneFile(tz) ? std::string(tz) : std::string();
}

// Whether TZ is a POSIX rule string as glibc takes it without a zone file:
// a name of three or more letters (or <...> quoted) and an offset after it,
// as in "UTC0", "EST5EDT,M3.2.0,M11.1.0", "<+03>-3". "JST" alone is none,
// and glibc, finding no file of that name, reads it as UTC.
bool IsPosixTzRule(std::string_view tz);

// The locale whose territory stands for the user's region where the zone
// has none: the first set of LC_ALL, LC_TIME and LANG. LC_TIME, not
// LC_MESSAGES: desktops keep the region in the format variables and the
// interface language in LC_MESSAGES.
std::string_view RegionLocale(const char* lcAll, const char* lcTime, const char* lang);

}  // namespace quillomere::platform
