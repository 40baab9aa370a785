// The zone watch on a folder of its own: what wakes it and what does not.
// Each step is a finished system call, whose events inotify has queued when
// it returns, so a poll that does not wait tells whether the loop would wake.

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "linux/zone_files.h"
#include "linux/zone_watch.h"

namespace quillomere::linux_shell {
namespace {

namespace fs = std::filesystem;

TEST(ZoneFiles, OnlyTheZoneFilesNamesMatterOnTheFolder) {
  const struct {
    ZoneWatchRole role;
    const char* name;
    bool matters;
  } cases[] = {
      {ZoneWatchRole::kFile, "", true},             {ZoneWatchRole::kFolder, "localtime", true},
      {ZoneWatchRole::kFolder, "timezone", true},   {ZoneWatchRole::kFolder, "", true},
      {ZoneWatchRole::kFolder, "passwd", false},    {ZoneWatchRole::kFolder, "localtime.dpkg-new", false},
      {ZoneWatchRole::kFolder, "timezone~", false}, {ZoneWatchRole::kFolder, "ld.so.cache", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ZoneEventMatters(c.role, c.name), c.matters);
  }
}

TEST(ZoneFiles, TheFolderIsWatchedOnlyWhileTheZoneCanStillAppear) {
  const struct {
    ZoneFilesFound found;
    bool folder;
  } cases[] = {
      {{true, true, true}, false},     // Debian: the link and its name
      {{true, true, false}, false},    // the link alone names the zone
      {{true, false, true}, false},    // a copy, named by /etc/timezone
      {{true, false, false}, true},    // a copy nothing names
      {{false, false, true}, true},    // no zone file: UTC until one comes
      {{false, false, false}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.found.localtime) + std::to_string(c.found.localtimeIsLink) +
                 std::to_string(c.found.timezone));
    EXPECT_EQ(NeedsFolderWatch(c.found), c.folder);
  }
}

// An /etc of its own, beside a zoneinfo tree: localtime a link into it, as
// Debian has it, and timezone naming the zone.
class ZoneWatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/quillomere-zone-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    fs::create_directories(root_ / "zoneinfo/Europe");
    fs::create_directories(root_ / "zoneinfo/Australia");
    fs::create_directories(etc());
    Write(root_ / "zoneinfo/Europe/Berlin", "TZif Berlin");
    Write(root_ / "zoneinfo/Australia/Sydney", "TZif Sydney");
    fs::create_symlink(root_ / "zoneinfo/Europe/Berlin", etc() / "localtime");
    Write(etc() / "timezone", "Europe/Berlin\n");
    Write(etc() / "hostname", "moon\n");
  }
  void TearDown() override { fs::remove_all(root_); }

  fs::path etc() const { return root_ / "etc"; }
  fs::path root() const { return root_; }

  static void Write(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
  }
  // As dpkg, timedated and most editors replace a file: a new one beside
  // it, renamed over it.
  static void Replace(const fs::path& path, const std::string& text) {
    const fs::path next = path.string() + ".dpkg-new";
    Write(next, text);
    fs::rename(next, path);
  }
  static void ReplaceLink(const fs::path& link, const fs::path& target) {
    const fs::path next = link.string() + ".tmp";
    fs::create_symlink(target, next);
    fs::rename(next, link);
  }
  // An installer's day in /etc: new files, replaced ones, removed ones,
  // folders and modes, and every zone file read.
  void WriteUnrelated() const {
    Replace(etc() / "hostname", "sun\n");
    Write(etc() / "motd", "welcome\n");
    fs::create_directories(etc() / "apt/apt.conf.d");
    Replace(etc() / "apt/apt.conf.d/99local", "APT::Color 1;\n");
    fs::permissions(etc() / "motd", fs::perms::owner_read | fs::perms::owner_write);
    fs::create_symlink("motd", etc() / "motd.link");
    fs::rename(etc() / "motd.link", etc() / "issue");
    fs::remove(etc() / "motd");
    Replace(etc() / "localtime.dpkg-dist", "a file named like the zone's");
    for (const char* name : {"localtime", "timezone"}) {
      std::ifstream in(etc() / name);
      std::string text;
      std::getline(in, text);
    }
  }

  static bool Wakes(const ZoneWatch& watch) {
    pollfd fd{watch.fd(), POLLIN, 0};
    return poll(&fd, 1, 0) > 0 && (fd.revents & POLLIN);
  }

 private:
  fs::path root_;
};

TEST_F(ZoneWatchTest, AnInstallersWritesElsewhereInTheFolderWakeNothing) {
  ZoneWatch watch(etc().string());
  ASSERT_GE(watch.fd(), 0);
  WriteUnrelated();
  EXPECT_FALSE(Wakes(watch));
}

// Each change wakes the watch once; after it, the rest of the folder still
// wakes nothing and the next change of the zone wakes it again, on the files
// now in place.
TEST_F(ZoneWatchTest, EveryWayTheZoneChangesWakesItOnce) {
  const struct {
    const char* how;
    std::function<void(const fs::path& etc, const fs::path& root)> change;
  } cases[] = {
      {"the link replaced by a rename (timedated)",
       [](const fs::path& etc, const fs::path& root) { ReplaceLink(etc / "localtime", root / "zoneinfo/Australia/Sydney"); }},
      {"the zone file replaced by an upgrade of tzdata",
       [](const fs::path&, const fs::path& root) { Replace(root / "zoneinfo/Europe/Berlin", "TZif Berlin 2"); }},
      {"the zone file written in place",
       [](const fs::path&, const fs::path& root) { Write(root / "zoneinfo/Europe/Berlin", "TZif Berlin 3"); }},
      {"the link replaced by a copy",
       [](const fs::path& etc, const fs::path&) { Replace(etc / "localtime", "TZif Sydney"); }},
      {"timezone written in place", [](const fs::path& etc, const fs::path&) { Write(etc / "timezone", "Australia/Sydney\n"); }},
      {"timezone replaced", [](const fs::path& etc, const fs::path&) { Replace(etc / "timezone", "Australia/Sydney\n"); }},
      {"timezone removed", [](const fs::path& etc, const fs::path&) { fs::remove(etc / "timezone"); }},
      {"timezone's mode changed",
       [](const fs::path& etc, const fs::path&) { fs::permissions(etc / "timezone", fs::perms::owner_read); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    TearDown();
    SetUp();
    ZoneWatch watch(etc().string());
    c.change(etc(), root());
    ASSERT_TRUE(Wakes(watch));
    EXPECT_TRUE(watch.Changed());
    EXPECT_FALSE(Wakes(watch)) << "woken again by its own re-arming";
    WriteUnrelated();
    EXPECT_FALSE(Wakes(watch));
    ReplaceLink(etc() / "localtime", root() / "zoneinfo/Europe/Berlin");
    ASSERT_TRUE(Wakes(watch));
    EXPECT_TRUE(watch.Changed());
  }
}

// ln -sf removes the link before it makes the new one: while none is there
// the folder is watched, and once the new link is in place it is not.
TEST_F(ZoneWatchTest, ALinkRemovedAndMadeAgainIsFollowed) {
  ZoneWatch watch(etc().string());
  fs::remove(etc() / "localtime");
  ASSERT_TRUE(Wakes(watch));
  EXPECT_TRUE(watch.Changed());
  EXPECT_FALSE(Wakes(watch));
  fs::create_symlink(root() / "zoneinfo/Australia/Sydney", etc() / "localtime");
  ASSERT_TRUE(Wakes(watch));
  EXPECT_TRUE(watch.Changed());
  WriteUnrelated();
  EXPECT_FALSE(Wakes(watch));
  Replace(root() / "zoneinfo/Australia/Sydney", "TZif Sydney 2");  // the new target is the one watched
  EXPECT_TRUE(Wakes(watch));
}

TEST_F(ZoneWatchTest, AFolderWithoutAZoneWakesWhenOneAppears) {
  fs::remove(etc() / "localtime");
  ZoneWatch watch(etc().string());
  Replace(etc() / "hostname", "sun\n");
  ASSERT_TRUE(Wakes(watch));  // the folder's watch, while the zone is missing
  EXPECT_FALSE(watch.Changed());
  ReplaceLink(etc() / "localtime", root() / "zoneinfo/Australia/Sydney");
  ASSERT_TRUE(Wakes(watch));
  EXPECT_TRUE(watch.Changed());
  WriteUnrelated();
  EXPECT_FALSE(Wakes(watch));
}

TEST_F(ZoneWatchTest, AMissingFolderGivesAWatchThatNeverFires) {
  ZoneWatch watch((root() / "none").string());
  EXPECT_FALSE(Wakes(watch));
  EXPECT_FALSE(watch.Changed());
}

}  // namespace
}  // namespace quillomere::linux_shell
