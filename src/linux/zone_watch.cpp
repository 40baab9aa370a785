#include "linux/zone_watch.h"

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <string_view>

namespace quillomere::linux_shell {

namespace {

// A file's watch: written in place, its attributes or link count changed (a
// rename over it drops its last link), removed or moved away. Reads and
// opens are not in it, so the C library reading the zone wakes nobody.
constexpr std::uint32_t kFileEvents = IN_CLOSE_WRITE | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF;
// The folder's, while a zone file is missing: a file appearing under a name,
// and the folder itself going.
constexpr std::uint32_t kFolderEvents = IN_CREATE | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

// Rounds of re-setting the watches within one call; more changes than this
// in a row stay queued and wake the loop again.
constexpr int kMaxRounds = 4;

}  // namespace

ZoneWatch::ZoneWatch(std::string folder)
    : fd_(inotify_init1(IN_CLOEXEC | IN_NONBLOCK)), folder_(std::move(folder)) {
  if (fd_.get() >= 0) Arm();
}

// Each file is watched as itself (a link, without following it) and as what
// it leads to, which tzdata's upgrades replace; a plain file gives the same
// watch twice. The watches of files still in place keep their numbers, and
// those of files gone are removed; their ends are read in the next round of
// Changed() and dropped, so the loop is not woken for them.
void ZoneWatch::Arm() {
  std::vector<std::pair<int, ZoneWatchRole>> next;
  const auto add = [&](const std::string& path, std::uint32_t events, ZoneWatchRole role) {
    const int wd = inotify_add_watch(fd_.get(), path.c_str(), events);
    if (wd >= 0) next.emplace_back(wd, role);
    return wd >= 0;
  };
  const auto watchFile = [&](std::string_view name, bool& isLink) {
    const std::string path = folder_ + "/" + std::string(name);
    struct stat info {};
    isLink = lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
    const bool present = add(path, kFileEvents | IN_DONT_FOLLOW, ZoneWatchRole::kFile);
    if (present && isLink) add(path, kFileEvents, ZoneWatchRole::kFile);  // a link that leads nowhere has no target
    return present;
  };
  ZoneFilesFound found;
  found.localtime = watchFile(kLocaltimeName, found.localtimeIsLink);
  bool timezoneIsLink = false;
  found.timezone = watchFile(kTimezoneName, timezoneIsLink);
  if (NeedsFolderWatch(found)) add(folder_, kFolderEvents, ZoneWatchRole::kFolder);

  for (const auto& [wd, role] : watches_) {
    const bool kept = std::any_of(next.begin(), next.end(), [wd = wd](const auto& watch) { return watch.first == wd; });
    if (!kept) inotify_rm_watch(fd_.get(), wd);  // fails, harmlessly, for a watch that ended with its file
  }
  watches_ = std::move(next);
}

bool ZoneWatch::ReadMatters() {
  alignas(inotify_event) char buffer[4096];
  bool matters = false;
  ssize_t length = 0;
  while ((length = ::read(fd_.get(), buffer, sizeof buffer)) > 0) {
    for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= length;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      if (event->mask & IN_Q_OVERFLOW) {  // events were lost: any of them may have been the zone's
        matters = true;
        continue;
      }
      const auto watch = std::find_if(watches_.begin(), watches_.end(),
                                      [event](const auto& w) { return w.first == event->wd; });
      if (watch == watches_.end()) continue;  // a watch already removed
      const std::string_view name = event->len > 0 ? std::string_view(event->name) : std::string_view();
      matters = matters || ZoneEventMatters(watch->second, name);
    }
  }
  return matters;
}

bool ZoneWatch::Changed() {
  if (fd_.get() < 0) return false;
  bool changed = false;
  for (int round = 0; round < kMaxRounds && ReadMatters(); ++round) {
    changed = true;
    Arm();
  }
  return changed;
}

}  // namespace quillomere::linux_shell
