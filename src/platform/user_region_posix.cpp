#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "cursor/hemisphere.h"
#include "platform/locale_territory.h"
#include "platform/user_region.h"
#include "platform/zone_check.h"
#include "platform/zone_place.h"

namespace quillomere::platform {

namespace {

// Debian's tzdata; glibc reads the same tree (TZDIR overrides it for both).
std::string ZoneinfoDir() {
  const char* dir = std::getenv("TZDIR");
  return dir != nullptr && *dir == '/' ? dir : "/usr/share/zoneinfo";
}

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool IsZoneFile(const std::string& dir, std::string_view name) {
  struct stat info {};
  return stat((dir + "/" + std::string(name)).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The zone the machine's clock is set to: TZ when set (glibc's rule), else
// the target of /etc/localtime, else Debian's /etc/timezone when
// /etc/localtime is a copy rather than a link.
std::string MachineZoneName(const std::string& dir) {
  if (const char* tz = std::getenv("TZ"); tz != nullptr) {
    std::string name = ZoneNameFromTz(tz, [&](std::string_view n) { return IsZoneFile(dir, n); });
    // A path outside the tree, such as TZ=:/etc/localtime, names the zone
    // it leads to.
    const char* path = tz[0] == ':' ? tz + 1 : tz;
    if (name.empty() && path[0] == '/') {
      if (char* real = realpath(path, nullptr); real != nullptr) {
        name = ZoneNameFromPath(real);
        std::free(real);
      }
    }
    return name;
  }
  char target[4096];
  const ssize_t length = readlink("/etc/localtime", target, sizeof target - 1);
  if (length > 0) return ZoneNameFromPath(std::string_view(target, static_cast<std::size_t>(length)));
  std::string name = ReadWhole("/etc/timezone");
  name = name.substr(0, name.find_first_of("\r\n"));
  return !name.empty() && name.find("..") == std::string::npos && IsZoneFile(dir, name) ? name : std::string();
}

// The zone a link names where tzdata.zi is missing: the tree keeps its links
// as symbolic or hard links, and the real path names the zone.
std::string ResolvedName(const std::string& dir, const std::string& name) {
  char* real = realpath((dir + "/" + name).c_str(), nullptr);
  char* realDir = realpath(dir.c_str(), nullptr);
  std::string resolved;
  if (real != nullptr && realDir != nullptr) {
    const std::string path(real);
    const std::string prefix = std::string(realDir) + "/";
    if (path.rfind(prefix, 0) == 0) resolved = path.substr(prefix.size());
  }
  std::free(real);
  std::free(realDir);
  return resolved == name ? std::string() : resolved;
}

// North or south of the zone's place, looked up in zone.tab, then in
// zone1970.tab, then the same for the zone a link names.
std::optional<bool> ZoneSouth(const std::string& dir, const std::string& zone) {
  const std::string zoneTab = ReadWhole(dir + "/zone.tab");
  const std::string zone1970Tab = ReadWhole(dir + "/zone1970.tab");
  const std::string tzdataZi = ReadWhole(dir + "/tzdata.zi");
  std::string name = zone;
  // A link may name another link; four steps are more than the database has.
  for (int depth = 0; depth < 4 && !name.empty(); ++depth) {
    if (const auto south = ZoneIsSouth(zoneTab, name)) return south;
    if (const auto south = ZoneIsSouth(zone1970Tab, name)) return south;
    std::string next = LinkTarget(tzdataZi, name);
    name = next.empty() ? ResolvedName(dir, name) : next;
  }
  return std::nullopt;
}

// Into the report as it is where it is plain text; the environment may hold
// anything.
void SetSource(HemisphereReading& reading, std::string_view what, std::string_view name) {
  std::string text(what);
  for (const char c : name) text += c >= 0x20 && c < 0x7f ? c : '?';
  std::snprintf(reading.source, sizeof reading.source, "%s", text.c_str());
}

}  // namespace

const char* UnknownTimeZone() {
  const char* tz = std::getenv("TZ");
  // Empty is UTC by glibc's rule, on purpose.
  if (tz == nullptr || *tz == '\0') return nullptr;
  std::string_view name(tz);
  if (name.front() == ':') name.remove_prefix(1);
  const std::string dir = ZoneinfoDir();
  if (!name.empty() && name.front() == '/') {
    struct stat info {};
    return stat(std::string(name).c_str(), &info) == 0 && S_ISREG(info.st_mode) ? nullptr : tz;
  }
  if (!ZoneNameFromTz(name, [&](std::string_view n) { return IsZoneFile(dir, n); }).empty()) return nullptr;
  return IsPosixTzRule(name) ? nullptr : tz;
}

HemisphereReading ReadUserHemisphere() {
  HemisphereReading reading;
  const std::string dir = ZoneinfoDir();
  const std::string zone = MachineZoneName(dir);
  if (const auto south = zone.empty() ? std::nullopt : ZoneSouth(dir, zone)) {
    reading.hemisphere = *south ? Hemisphere::kSouth : Hemisphere::kNorth;
    SetSource(reading, "time zone ", zone);
    return reading;
  }
  const std::string_view locale = RegionLocale(std::getenv("LC_ALL"), std::getenv("LC_TIME"), std::getenv("LANG"));
  const std::string territory = LocaleTerritory(locale);
  if (!territory.empty()) {
    reading.hemisphere = HemisphereOfNation(territory);
    SetSource(reading, "locale ", locale);
    return reading;
  }
  SetSource(reading, zone.empty() ? "no time zone with a place, no locale with a region" : "time zone ",
            zone.empty() ? std::string() : zone + " without a place, no locale with a region");
  return reading;
}

}  // namespace quillomere::platform
