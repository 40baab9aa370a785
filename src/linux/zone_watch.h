#pragma once

#include <string>
#include <utility>
#include <vector>

#include "linux/loop_descriptors.h"
#include "linux/zone_files.h"

// The watch on the machine's zone: readable only when a file that decides
// the zone changed, so that package installs writing the rest of /etc leave
// the program asleep.

namespace quillomere::linux_shell {

class ZoneWatch {
 public:
  // folder: where localtime and timezone are (/etc; a test's own folder).
  // Without inotify fd() is -1 and the zone of the start holds.
  explicit ZoneWatch(std::string folder = "/etc");

  int fd() const { return fd_.get(); }

  // Reads what is waiting. True when the zone's files changed; the watches
  // then follow the files now in place (a link replaced by a rename is a
  // new file, and its target another), so read the zone after this returns.
  bool Changed();

 private:
  void Arm();
  bool ReadMatters();

  UniqueFd fd_;
  std::string folder_;
  std::vector<std::pair<int, ZoneWatchRole>> watches_;
};

}  // namespace quillomere::linux_shell
