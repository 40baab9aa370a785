/*
 * Pure decisions on names and flags, touching no file: ZoneWatch sets its watches by one and
 * filters their events by the other.
 */
#include "linux/zone_files.h"

namespace quillomere::linux_shell {

bool ZoneEventMatters(ZoneWatchRole role, std::string_view name) {
  if (role == ZoneWatchRole::kFile) return true;
  return name.empty() || name == kLocaltimeName || name == kTimezoneName;
}

// A link without timezone gives false, since its target already names the zone; a copy without
// timezone gives true.
bool NeedsFolderWatch(const ZoneFilesFound& found) {
  if (!found.localtime) return true;
  return !found.localtimeIsLink && !found.timezone;
}

}  // namespace quillomere::linux_shell
