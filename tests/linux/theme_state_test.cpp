// The theme mode's state without a desktop: a fake backend stands for the
// desktop's setting, real files in a temporary HOME for the themes and the
// saved record.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "linux/theme/desktop_tool.h"
#include "linux/theme/moon_themes.h"
#include "linux/theme/saved_theme.h"
#include "linux/theme/small_file.h"
#include "linux/theme/sway_config.h"
#include "linux/theme/theme_backend.h"
#include "linux/theme/theme_backends.h"
#include "linux/theme/theme_cursor_system.h"
#include "session/failure_log.h"

namespace quillomere::linux_shell {
namespace {

namespace fs = std::filesystem;

// A missing file gives an empty string and no error, so a comparison with the expected text fails
// in the ordinary way. The file is opened through links, which is why the tests ask separately
// whether something is a link.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Makes the missing parent folders and replaces old content. The stream is a temporary that closes
// at the end of its statement, so the text can be read back right after the call.
void WriteFile(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// A desktop's setting as GSettings keeps it: a user value or none, and a
// default in force without one.
class FakeDesktop final : public ThemeBackend {
 public:
  // Starts out as a key that was never set, which is the state that some tests expect to get back.
  ThemeSetting setting;
  std::string defaultTheme = "Adwaita";
  bool keepsWrites = true;  // false: says yes and changes nothing (dconf gone)
  bool showFails = false;   // says no; `keepsWrites` tells whether it landed all the same
  bool answers = true;
  // Counts the attempts, refused ones included, so a test can prove that the desktop was not
  // touched.
  int shows = 0;

  // The setting and the theme in force are reported apart. A key that is set but empty leaves the
  // default in force, yet the reading still says that it was set, so the restore can tell it from
  // an unset key. Without an answer the reading stays as it was.
  bool Read(ThemeReading& reading, std::string& why) override {
    if (!answers) {
      why = "no answer";
      return false;
    }
    reading = {};
    reading.setting = setting;
    reading.inForce = setting.set && !setting.theme.empty() ? setting.theme : defaultTheme;
    reading.size = 32;
    return true;
  }
  // The write comes before the refusal, so both flags together give a desktop that says no after
  // it has changed.
  bool Show(const std::string& theme, int, std::string& why) override {
    ++shows;
    if (keepsWrites) setting = ThemeSetting::Of(theme);
    if (showFails) why = "refused";
    return !showFails;
  }
  // Reports success even when nothing was kept. The caller can notice such a loss only by reading
  // the setting again.
  bool PutBack(const ThemeSetting& back, int, std::string&) override {
    if (keepsWrites) setting = back;
    return true;
  }
};

class ThemeState : public ::testing::Test {
 protected:
  // The process number in the folder name keeps runs at the same time apart, and removing the
  // folder first clears what an earlier process with the same number left.
  void SetUp() override {
    root_ = fs::path(::testing::TempDir()) / ("quillomere-theme-state-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "program/cursors");
    for (const std::string& name : MoonThemeNames()) {
      // The text of each picture names its theme, so reading any copy shows which picture it came
      // from.
      WriteFile(root_ / "program/cursors" / name.substr(std::string(kMoonThemePrefix).size()), "picture of " + name);
    }
  }
  void TearDown() override {
    // Gives the owner full rights on the folder again, so that it can be emptied.
    fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(root_);
  }

  // Builds paths and creates nothing; making the data and home folders is left to the code under
  // test.
  ThemeFolders Folders() const { return {root_ / "data/icons", root_ / "home/.icons", root_ / "program/cursors", {}}; }
  // A new object on every call, so what a test loads has come from the file and not from memory.
  // The backend name selects the entry within the one file that all backends share.
  SavedTheme Saved(const char* backend = "gsettings-gnome") const {
    return SavedTheme(root_ / "state/quillomere/cursor-theme", backend);
  }
  // Each system built this way stands for one run of the program; two of them share nothing but
  // the desktop and the files.
  ThemeCursorSystem System(FakeDesktop& desktop) const { return {desktop, Folders(), Saved(), failures_}; }

  // The Moon of one picture on show, as the session asks for it.
  static bool ShowMoon(ThemeCursorSystem& cursors, const char* file = "moon9.cur") {
    // The name of the picture leads to the theme: moon9.cur puts quillomere-moon9 on the desktop.
    return cursors.SetSystemArrow(cursors.LoadCursorFile(file));
  }

  fs::path root_;
  // Mutable because System() is const but has to pass on a log that can be written to. The lines
  // themselves are thrown away.
  mutable FailureLog failures_{[](std::string_view) {}};
};

// The theme in force becomes the parent of the Moon's theme, while the setting as it was goes into
// the record. The two differ for an unset or empty key: Adwaita is inherited, but writing Adwaita
// back would pin a default that the user never chose.
TEST_F(ThemeState, EveryKindOfUserSettingComesBackExactlyAndTheMoonInheritsWhatItStandsFor) {
  const struct {
    const char* what;
    ThemeSetting setting;
    const char* inherited;
  } cases[] = {
      {"a theme", ThemeSetting::Of("DMZ-White"), "DMZ-White"},
      {"never set: the default keeps reaching the user", ThemeSetting::Unset(), "Adwaita"},
      {"set and empty, as XFCE ships it", ThemeSetting::Of(""), "Adwaita"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new desktop for each case, but the folder is shared, so a record left behind by one case
    // would disturb the next.
    FakeDesktop desktop;
    desktop.setting = c.setting;
    ThemeCursorSystem cursors = System(desktop);
    std::string why;
    ASSERT_TRUE(cursors.Begin(why)) << why;
    ASSERT_TRUE(ShowMoon(cursors));
    EXPECT_EQ(desktop.setting, ThemeSetting::Of("quillomere-moon9"));
    EXPECT_EQ(Saved().Load().setting, c.setting) << "saved before the switch";
    EXPECT_NE(ReadFile(root_ / "data/icons/quillomere-moon9/index.theme").find(std::string("Inherits=") + c.inherited),
              std::string::npos);
    // Puts the user's setting back, reads it again to make sure, and then drops the record. The
    // expectations below follow these steps.
    EXPECT_TRUE(cursors.ReloadCursorScheme());
    EXPECT_EQ(desktop.setting, c.setting);
    EXPECT_TRUE(cursors.restored());
    EXPECT_EQ(Saved().Load().found, SavedTheme::Found::kNone) << "forgotten once read back";
  }
}

TEST_F(ThemeState, APickWhileRunningIsTheBaseAndWhatComesBack) {
  FakeDesktop desktop;
  desktop.setting = ThemeSetting::Of("DMZ-White");
  ThemeCursorSystem cursors = System(desktop);
  std::string why;
  ASSERT_TRUE(cursors.Begin(why));
  ASSERT_TRUE(ShowMoon(cursors));
  // Stands for the user choosing a theme in the desktop's own settings while the Moon is on show.
  desktop.setting = ThemeSetting::Of("DMZ-Black");
  // The desktop now names a theme that is not one of the Moon's, so that name replaces the
  // recorded one.
  EXPECT_TRUE(cursors.TakeUserPick());
  EXPECT_EQ(Saved().Load().setting, ThemeSetting::Of("DMZ-Black"));
  // Shows the same picture again, which must rewrite the theme files for the new parent and must
  // not be skipped as already on show.
  ASSERT_TRUE(ShowMoon(cursors));
  EXPECT_NE(ReadFile(root_ / "data/icons/quillomere-moon9/index.theme").find("Inherits=DMZ-Black"), std::string::npos);
  cursors.ReloadCursorScheme();
  EXPECT_EQ(desktop.setting, ThemeSetting::Of("DMZ-Black"));
}

TEST_F(ThemeState, AWriteTheDesktopNeverMadeKeepsTheRecordForTheNextStart) {
  FakeDesktop desktop;
  desktop.setting = ThemeSetting::Of("DMZ-White");
  {
    ThemeCursorSystem cursors = System(desktop);
    std::string why;
    ASSERT_TRUE(cursors.Begin(why));
    ASSERT_TRUE(ShowMoon(cursors));
    desktop.keepsWrites = false;  // the bus or dconf gone before the exit
    cursors.ReloadCursorScheme();
    // The fake said yes to the write, so this result can only come from reading the setting back.
    // The record must stay, being the last trace of the user's choice.
    EXPECT_FALSE(cursors.restored());
    EXPECT_EQ(Saved().Load().setting, ThemeSetting::Of("DMZ-White"));
  }
  desktop.keepsWrites = true;
  ThemeCursorSystem next = System(desktop);
  std::string why;
  // Begin finds the record of the earlier run, puts its setting back before anything else and then
  // forgets it.
  ASSERT_TRUE(next.Begin(why)) << why;
  EXPECT_EQ(desktop.setting, ThemeSetting::Of("DMZ-White"));
  EXPECT_EQ(Saved().Load().found, SavedTheme::Found::kNone);
}

TEST_F(ThemeState, AfterAKillOfBothTheNextStartOrARestorePutsTheUsersSettingBack) {
  for (const bool byRestore : {false, true}) {
    SCOPED_TRACE(byRestore ? "quillomere --restore-theme" : "the next start");
    FakeDesktop desktop;
    {
      ThemeCursorSystem cursors = System(desktop);
      std::string why;
      ASSERT_TRUE(cursors.Begin(why));
      ASSERT_TRUE(ShowMoon(cursors));
    }  // killed: no close
    EXPECT_EQ(desktop.setting, ThemeSetting::Of("quillomere-moon9"));
    if (byRestore) {
      // The restore works without a ThemeCursorSystem; the desktop and the record are all it
      // needs.
      EXPECT_EQ(PutBackSavedTheme(desktop, Saved(), failures_), PutBackResult::kPutBack);
    } else {
      ThemeCursorSystem next = System(desktop);
      std::string why;
      ASSERT_TRUE(next.Begin(why));
    }
    EXPECT_EQ(desktop.setting, ThemeSetting::Unset()) << "a key never set stays unset";
  }
}

TEST_F(ThemeState, OneOfTheMoonsNamesIsNeverTakenForTheUsers) {
  // The desktop names one of ours and no record says what was there: its
  // own default comes back, not the Moon.
  FakeDesktop desktop;
  desktop.setting = ThemeSetting::Of("quillomere-moon3");
  // There is no record, but the name is one of the Moon's, and that alone is reason to unset the
  // key.
  EXPECT_EQ(PutBackSavedTheme(desktop, Saved(), failures_), PutBackResult::kPutBack);
  EXPECT_EQ(desktop.setting, ThemeSetting::Unset());
  std::string why;
  // Save refuses such a name by itself, so a caller that mistakes the Moon for the user's choice
  // cannot make it permanent.
  EXPECT_FALSE(Saved().Save(ThemeSetting::Of("quillomere-moon3"), why));
  // A desktop that cannot be put back refuses the theme mode.
  desktop.setting = ThemeSetting::Of("quillomere-moon3");
  desktop.keepsWrites = false;
  ThemeCursorSystem cursors = System(desktop);
  // The put-back is not kept, so the setting still names a Moon theme and Begin gives up. Going on
  // would make the Moon its own parent.
  EXPECT_FALSE(cursors.Begin(why));
  EXPECT_EQ(desktop.shows, 0);
}

TEST_F(ThemeState, ASettingThatIsNoThemeNameIsLeftAloneAndNothingIsWritten) {
  // A name of 10 MiB, one with control bytes, a path, and one that closes a quote. The explicit
  // length of 7 keeps the zero byte in the second, where a plain C string would end.
  for (const std::string& hostile : {std::string(10 << 20, 'x'), std::string("\x1b[2J\0bin", 7),
                                     std::string("../../../../etc"), std::string("Adwaita\";exec touch x")}) {
    SCOPED_TRACE(EscapedForLine(hostile));
    FakeDesktop desktop;
    desktop.setting = ThemeSetting::Of(hostile);
    ThemeCursorSystem cursors = System(desktop);
    std::string why;
    EXPECT_FALSE(cursors.Begin(why));
    // The message stays short even for the 10 MiB name, so the name cannot be quoted in full.
    EXPECT_LT(why.size(), 300U);
    // Printable ASCII only. A byte above 0x7F fails as well, whether char is signed or not.
    for (const char c : why) EXPECT_TRUE(c >= 0x20 && c < 0x7F) << "said safely: " << why;
    EXPECT_EQ(desktop.setting, ThemeSetting::Of(hostile));
    // The name is checked before the theme folders are made, so a refusal leaves no trace on disk.
    EXPECT_FALSE(fs::exists(root_ / "data/icons"));
  }
}

TEST_F(ThemeState, NoSwitchWithoutTheRecordAndNoWriteForAPictureAlreadyOnShow) {
  FakeDesktop desktop;
  {
    ThemeCursorSystem cursors = System(desktop);
    std::string why;
    ASSERT_TRUE(cursors.Begin(why));
    ASSERT_TRUE(ShowMoon(cursors));
    ASSERT_TRUE(ShowMoon(cursors));  // a reinstall of the same picture
    // The second call succeeded without a write, since the desktop already shows this picture.
    EXPECT_EQ(desktop.shows, 1);
    // A `--restore-theme` meanwhile took the record: the next change keeps it again.
    Saved().Forget();
    // Another picture is a real change, so the record is checked again and written anew with the
    // setting from before the Moon.
    ASSERT_TRUE(ShowMoon(cursors, "moon10.cur"));
    EXPECT_EQ(Saved().Load().setting, ThemeSetting::Unset());
    cursors.ReloadCursorScheme();
  }
  // A state folder that cannot be made (a file stands in its place, which
  // stops root too): no record, so no switch.
  fs::remove_all(root_ / "state");
  WriteFile(root_ / "state", "not a folder");
  FakeDesktop unwritable;
  ThemeCursorSystem cursors = System(unwritable);
  std::string why;
  // Begin passes all the same: with no theme of the Moon's in force it has nothing to put back.
  // The missing record stops the first switch instead.
  ASSERT_TRUE(cursors.Begin(why));
  EXPECT_FALSE(ShowMoon(cursors));
  // The record has to be on disk before the desktop is changed; otherwise a kill in between would
  // lose the user's setting.
  EXPECT_EQ(unwritable.shows, 0);
}

TEST_F(ThemeState, ASwitchTheDesktopRefusedLeavesNoRecordAndNoMoonEvenWhereItLanded) {
  for (const bool landed : {false, true}) {
    SCOPED_TRACE(landed ? "the write landed though the desktop said no" : "nothing changed");
    // The second round starts without the record folder of the first.
    fs::remove_all(root_ / "state");
    FakeDesktop desktop;
    desktop.setting = ThemeSetting::Of("DMZ-White");
    desktop.showFails = true;
    desktop.keepsWrites = landed;
    ThemeCursorSystem cursors = System(desktop);
    std::string why;
    ASSERT_TRUE(cursors.Begin(why)) << why;
    EXPECT_FALSE(ShowMoon(cursors));
    // The refusal does not remove the record, because a no from the desktop does not prove that
    // nothing changed.
    EXPECT_EQ(Saved().Load().setting, ThemeSetting::Of("DMZ-White")) << "kept before the try";
    // Puts the setting back in both rounds: where the write landed it undoes the change, and where
    // it did not the same value is written again. Then the record can go.
    cursors.ReloadCursorScheme();
    EXPECT_EQ(desktop.setting, ThemeSetting::Of("DMZ-White"));
    EXPECT_EQ(Saved().Load().found, SavedTheme::Found::kNone);
  }
}

// A record is a header line followed by lines with a backend, a state and a theme, parted by tabs.
// Whatever breaks this shape, or names something that could not be a user's theme, is refused and
// reported differently from a missing file.
TEST_F(ThemeState, RecordsThatAreNotTheProgramsAreRefused) {
  const fs::path file = root_ / "state/quillomere/cursor-theme";
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"too long", "quillomere cursor setting 1\ngsettings-gnome\tset\t" + std::string(20000, 'a') + "\n"},
      {"not UTF-8", std::string("quillomere cursor setting 1\ngsettings-gnome\tset\tAd\xff\xfewaita\n")},
      {"a path", "quillomere cursor setting 1\ngsettings-gnome\tset\t../../../../etc\n"},
      {"one of ours", "quillomere cursor setting 1\ngsettings-gnome\tset\tquillomere-moon4\n"},
      {"no header", "Adwaita\n"},
      {"a line of another shape", "quillomere cursor setting 1\ngsettings-gnome\tmaybe\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(file, c.text);
    EXPECT_EQ(Saved().Load().found, SavedTheme::Found::kRefused);
  }
  // Another desktop's record and a link are left as they are.
  WriteFile(file, "quillomere cursor setting 1\nsway\tset\tDMZ-Black\n");
  std::string why;
  // Replaces or adds the entry of its own backend and carries the others over, so the sway entry
  // is still there afterwards.
  ASSERT_TRUE(Saved().Save(ThemeSetting::Unset(), why)) << why;
  EXPECT_EQ(Saved("sway").Load().setting, ThemeSetting::Of("DMZ-Black"));
  EXPECT_EQ(Saved().Load().setting, ThemeSetting::Unset());
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  // The mask leaves the permission bits without the file type. Just the owner may read or write
  // the record.
  EXPECT_EQ(st.st_mode & 0777, 0600U);
  // Takes out one backend's entry and not the file, which still holds the one for sway.
  Saved().Forget();
  EXPECT_EQ(Saved("sway").Load().setting, ThemeSetting::Of("DMZ-Black"));
  fs::remove(file);
  WriteFile(root_ / "elsewhere", "quillomere cursor setting 1\ngsettings-gnome\tset\tDMZ-White\n");
  // The text behind the link is a valid record, so the refusal can have no other cause than the
  // link.
  fs::create_symlink(root_ / "elsewhere", file);
  EXPECT_EQ(Saved().Load().found, SavedTheme::Found::kRefused) << "never read through a link";
}

TEST(ThemeNames, WhatCanStandAsACursorTheme) {
  // Spaces, underscores and letters outside ASCII are allowed, since real themes have them.
  for (const char* good : {"Adwaita", "DMZ-White", "breeze_cursors", "Bibata Modern Ice", "Ÿ-theme"}) {
    EXPECT_TRUE(IsThemeName(good)) << good;
  }
  // The name becomes a folder, a line in a file and an argument of a command. Slashes and dots
  // would lead elsewhere, a leading dash would look like an option, and quotes, backslashes and
  // control bytes could break out of the text around them.
  for (const char* bad : {"", ".", "..", "../etc", "a/b", "-rf", "a\"b", "a'b", "a\\b", "a\nb", "\x1b[2J"}) {
    EXPECT_FALSE(IsThemeName(bad)) << EscapedForLine(bad);
  }
  // 255 bytes is the longest file name that Linux file systems commonly take, and a theme is a
  // folder of that name.
  EXPECT_FALSE(IsThemeName(std::string(256, 'a')));
  // The length of 4 counts the zero byte. Both control bytes become a backslash, an x and two
  // digits, and the letters stay.
  EXPECT_EQ(EscapedForLine(std::string("a\x1b\0b", 4)), "a\\x1B\\x00b");
}

// Uses the same temporary folders but calls the writer and the remover directly, with no desktop
// and no record involved.
class MoonThemeFiles : public ThemeState {
 protected:
  fs::path data() const { return root_ / "data/icons"; }
  fs::path icons() const { return root_ / "home/.icons"; }
  // Passes no shapes, so the themes made here depend on Inherits for the other pointers.
  MoonThemesWritten Write(const std::string& base = "DMZ-White") const {
    return WriteMoonThemes(data(), icons(), root_ / "program/cursors", base);
  }
};

TEST_F(MoonThemeFiles, RealFoldersWithTheirOwnPicturesAndALinkToEachInDotIcons) {
  const MoonThemesWritten written = Write();
  // The failure is a text with the reason, so an empty one means success. Names that were passed
  // over are listed separately and do not make it a failure.
  ASSERT_EQ(written.failure, "");
  EXPECT_TRUE(written.skipped.empty());
  const fs::path moon = data() / "quillomere-moon18";
  EXPECT_FALSE(fs::is_symlink(moon));
  EXPECT_EQ(ReadFile(moon / "cursors/left_ptr"), "picture of quillomere-moon18");
  EXPECT_FALSE(fs::is_symlink(moon / "cursors/left_ptr")) << "a removed install still draws";
  for (const char* name : {"default", "arrow", "top_left_arrow", "left_arrow"}) {
    // The other names for the arrow are relative links within the folder, so they stay right when
    // the folder is moved as a whole.
    EXPECT_EQ(fs::read_symlink(moon / "cursors" / name), fs::path("left_ptr")) << name;
  }
  EXPECT_EQ(fs::read_symlink(icons() / "quillomere-moon18"), moon);
  // A new base swaps each theme whole.
  ASSERT_EQ(Write("Adwaita").failure, "");
  EXPECT_NE(ReadFile(moon / "index.theme").find("Inherits=Adwaita\n"), std::string::npos);
  // Returns what it had to leave behind; an empty list means that the themes are gone. The two
  // icon folders themselves stay.
  EXPECT_TRUE(RemoveMoonThemes(data(), icons()).empty());
  EXPECT_TRUE(fs::is_empty(data()));
  EXPECT_TRUE(fs::is_empty(icons()));
}

TEST_F(MoonThemeFiles, EveryShapeOfTheUsersThemeInEachMoonThemeForLoadersThatNeverInherit) {
  // The user's theme in their own folder, its parent in the system's; a
  // loop back, and one of ours in the chain, must not be followed.
  const fs::path mine = root_ / "home/.local/share/icons";
  const fs::path system = root_ / "usr/share/icons";
  // Base names Parent and Parent names Base again, so a walk that does not remember where it has
  // been would not end.
  WriteFile(mine / "Base/index.theme", "[Icon Theme]\nInherits=Parent, quillomere-moon2\n");
  WriteFile(mine / "Base/cursors/left_ptr", "Base's arrow");
  WriteFile(mine / "Base/cursors/xterm", "Base's I-beam");
  fs::create_symlink("xterm", mine / "Base/cursors/text");
  fs::create_symlink("nowhere", mine / "Base/cursors/broken");
  WriteFile(system / "Parent/index.theme", "[Icon Theme]\nInherits=Base\n");
  WriteFile(system / "Parent/cursors/xterm", "Parent's I-beam");
  WriteFile(system / "Parent/cursors/hand2", "Parent's hand");
  WriteFile(system / "quillomere-moon2/cursors/watch", "never");
  const std::vector<ThemeShape> shapes = ShapesOfTheme("Base", {mine, system});
  // Base comes first and wins, so its xterm hides Parent's and Parent adds hand2. The link text
  // counts because its target exists; the broken one does not. The left_ptr is missing since the
  // Moon takes its place, and watch because the Moon's own themes are not searched.
  EXPECT_EQ(shapes, (std::vector<ThemeShape>{{"text", mine / "Base/cursors/text"},
                                             {"xterm", mine / "Base/cursors/xterm"},
                                             {"hand2", system / "Parent/cursors/hand2"}}));
  EXPECT_TRUE(ShapesOfTheme("Nowhere", {mine, system}).empty());
  // Debian's "default": only an index.theme, a link to the chosen theme's.
  fs::create_directories(system / "default");
  fs::create_symlink(system / "Parent/index.theme", system / "default/index.theme");
  const std::vector<ThemeShape> throughDefault = ShapesOfTheme("default", {mine, system});
  // The folder has no pictures of its own. The linked index names Base, which gives text and
  // xterm, and Base leads on to Parent for hand2.
  EXPECT_EQ(throughDefault.size(), 3U) << "its Inherits= read through the link";

  ASSERT_EQ(WriteMoonThemes(data(), icons(), root_ / "program/cursors", "Base", shapes).failure, "");
  const fs::path cursors = data() / "quillomere-moon7/cursors";
  EXPECT_EQ(ReadFile(cursors / "hand2"), "Parent's hand");
  // In Base this name is a link to xterm, so it must still show the I-beam when reached through
  // the Moon's theme.
  EXPECT_EQ(ReadFile(cursors / "text"), "Base's I-beam");
  EXPECT_EQ(ReadFile(cursors / "left_ptr"), "picture of quillomere-moon7");
  // Another pick of the user's: the family follows.
  ASSERT_EQ(WriteMoonThemes(data(), icons(), root_ / "program/cursors", "Parent",
                            ShapesOfTheme("Parent", {mine, system})).failure, "");
  // With Parent as the start its own xterm now comes first, and text is reached one step later in
  // Base.
  EXPECT_EQ(ReadFile(cursors / "xterm"), "Parent's I-beam");
  EXPECT_EQ(ReadFile(cursors / "text"), "Base's I-beam") << "through Parent's Inherits=";
  EXPECT_TRUE(RemoveMoonThemes(data(), icons()).empty());
  EXPECT_TRUE(fs::is_empty(data()));
  // Removing the themes must not reach through to the files of the user's theme.
  EXPECT_EQ(ReadFile(system / "Parent/cursors/hand2"), "Parent's hand");
}

// The second argument replaces .local/share below the home folder, and the third the two system
// folders, with relative entries left out. The first, where given, replaces the whole list, and a
// tilde at its start becomes the home folder.
TEST(CursorThemeSearch, WhereTheLoadersLook) {
  using P = std::vector<fs::path>;
  EXPECT_EQ(CursorThemeSearchPath(nullptr, nullptr, nullptr, "/h"),
            (P{"/h/.local/share/icons", "/h/.icons", "/usr/local/share/icons", "/usr/share/icons",
               "/usr/share/pixmaps"}));
  EXPECT_EQ(CursorThemeSearchPath(nullptr, "/d", "/a:relative:/b", "/h"),
            (P{"/d/icons", "/h/.icons", "/a/icons", "/b/icons", "/usr/share/pixmaps"}));
  EXPECT_EQ(CursorThemeSearchPath("~/c:/x", "/d", nullptr, "/h"), (P{"/h/c", "/x"}));
}

TEST_F(MoonThemeFiles, TheUsersThingsUnderTheMoonsNamesAreNeverWrittenFollowedOrRemoved) {
  // A theme of the user's own, a link to a folder of theirs, a plain file.
  WriteFile(icons() / "quillomere-moon3/index.theme", "[Icon Theme]\nName=mine\n");
  WriteFile(icons() / "quillomere-moon3/cursors/left_ptr", "my arrow");
  WriteFile(icons() / "quillomere-moon3/NOTES.txt", "my notes");
  WriteFile(root_ / "home/mine/foo/index.theme", "foo's");
  fs::create_directories(data());
  fs::create_symlink(root_ / "home/mine/foo", data() / "quillomere-moon1");
  WriteFile(data() / "quillomere-moon5", "a file of mine");
  // A folder that carries the mark but holds the user's own files too.
  const MoonThemesWritten written = Write();
  ASSERT_EQ(written.failure, "");
  // Three names are taken by the user: one by a link, one by a folder in the other icon folder and
  // one by a plain file. The remaining themes are written all the same.
  EXPECT_EQ(written.skipped, (std::vector<std::string>{"quillomere-moon1", "quillomere-moon3", "quillomere-moon5"}));
  // Added after writing, so this folder is the program's own and yet holds something that must
  // survive the removal.
  WriteFile(data() / "quillomere-moon7/mine.txt", "kept");

  // The same checks run twice, and the removal at the end of the first round stands between them.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round == 0 ? "after writing" : "after --remove-themes");
    EXPECT_EQ(ReadFile(icons() / "quillomere-moon3/index.theme"), "[Icon Theme]\nName=mine\n");
    EXPECT_EQ(ReadFile(icons() / "quillomere-moon3/cursors/left_ptr"), "my arrow");
    EXPECT_EQ(ReadFile(icons() / "quillomere-moon3/NOTES.txt"), "my notes");
    EXPECT_EQ(ReadFile(root_ / "home/mine/foo/index.theme"), "foo's");
    EXPECT_EQ(fs::read_symlink(data() / "quillomere-moon1"), root_ / "home/mine/foo");
    EXPECT_EQ(ReadFile(data() / "quillomere-moon5"), "a file of mine");
    EXPECT_EQ(ReadFile(data() / "quillomere-moon7/mine.txt"), "kept");
    if (round == 0) {
      // The three names skipped before, and moon7 because of the user's file in it.
      EXPECT_EQ(RemoveMoonThemes(data(), icons()).size(), 4U);
    }
  }
  // A theme without foreign files in it is removed completely.
  EXPECT_FALSE(fs::exists(data() / "quillomere-moon18"));
}

TEST_F(MoonThemeFiles, WhatAnEarlierVersionWroteIsReplacedAndALinkedIconFolderRefused) {
  // Earlier versions: the folder in ~/.icons with links into the program,
  // and a link to it where newer loaders look.
  const fs::path old = icons() / "quillomere-moon9";
  WriteFile(old / "index.theme",
            "[Icon Theme]\nName=quillomere-moon9\nComment=The Moon of now as the arrow, made by Quillomere; every "
            "other pointer is DMZ-White's\nInherits=DMZ-White\n");
  fs::create_directories(old / "cursors");
  // The target need not exist here. A link into an install that has gone is one of the things to
  // be replaced.
  fs::create_symlink("/usr/share/quillomere/cursors/moon9", old / "cursors/left_ptr");
  fs::create_directories(data());
  // This link runs from the data folder to .icons, the opposite of the present direction, so both
  // places have to change kind: the link becomes a folder and the folder a link.
  fs::create_symlink(old, data() / "quillomere-moon9");
  ASSERT_EQ(Write().failure, "");
  // A second run recognises what the first one wrote and skips nothing.
  EXPECT_TRUE(Write().skipped.empty());
  EXPECT_EQ(ReadFile(data() / "quillomere-moon9/cursors/left_ptr"), "picture of quillomere-moon9");
  EXPECT_EQ(fs::read_symlink(old), data() / "quillomere-moon9");

  fs::remove_all(root_ / "data");
  fs::create_directories(root_ / "data");
  fs::create_directories(root_ / "dotfiles/icons");
  // The icon folder is now itself a link. Writing would fill a folder somewhere else, so it fails
  // and the target stays empty.
  fs::create_symlink(root_ / "dotfiles/icons", data());
  EXPECT_NE(Write().failure, "");
  EXPECT_TRUE(fs::is_empty(root_ / "dotfiles/icons"));
}

// The star and seat0 count, seat1 does not. The last matching line wins, so B beats A. Lines
// inside a mode block, in a comment or with a variable as the name are not taken, since they do
// not state a theme in force.
TEST(SwayConfig, TheSeatsCursorThemeFromTheConfigurationText) {
  const struct {
    const char* config;
    bool set;
    const char* theme;
    // 0 means that the line gave no size.
    int size;
  } cases[] = {
      {"output * bg #000000 solid_color\n", false, "", 0},
      {"seat * xcursor_theme Adwaita 32\n", true, "Adwaita", 32},
      {"seat seat0 xcursor_theme \"Bibata Modern Ice\"\n", true, "Bibata Modern Ice", 0},
      {"seat seat1 xcursor_theme Other 24\n", false, "", 0},
      {"seat * {\n  xcursor_theme DMZ-White 48\n  hide_cursor 1000\n}\n", true, "DMZ-White", 48},
      {"seat * xcursor_theme A 24\nseat * xcursor_theme B 24\n", true, "B", 24},
      {"set $cursor Adwaita\nseat * xcursor_theme $cursor\n", false, "", 0},
      {"# seat * xcursor_theme Commented 24\n", false, "", 0},
      {"mode resize {\n  seat * xcursor_theme InMode 24\n}\n", false, "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.config);
    const SwayCursorConfig found = ReadSwayCursorConfig(c.config);
    EXPECT_EQ(found.set, c.set);
    if (c.set) {
      EXPECT_EQ(found.theme, c.theme);
      EXPECT_EQ(found.size, c.size);
    }
  }
  // Outside quotes sway would start a new command at the semicolon; within them it is part of the
  // name.
  EXPECT_EQ(SwayQuoted("Adwaita;exec touch FILE"), "\"Adwaita;exec touch FILE\"");
  // The quote and the backslash get a backslash each, so neither can end the quoted text early.
  EXPECT_EQ(SwayQuoted("a\"b\\c"), "\"a\\\"b\\\\c\"");
}

TEST_F(ThemeState, SmallFilesAreReadWholeOrNotAtAll) {
  const fs::path folder = root_ / "files";
  WriteFile(folder / "exact", std::string(100, 'a'));
  WriteFile(folder / "over", std::string(101, 'a'));
  fs::create_symlink(folder / "exact", folder / "link");
  // Opening a pipe for reading normally waits for a writer, and there is none, so a reader that
  // opens it in the plain way would hang here.
  ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);
  fs::create_directories(folder / "folder");
  const struct {
    const char* name;
    Links links;
    SmallFile found;
    std::size_t size;
  } cases[] = {
      {"exact", Links::kNever, SmallFile::kRead, 100},     {"over", Links::kNever, SmallFile::kTooLarge, 0},
      {"missing", Links::kNever, SmallFile::kMissing, 0},  {"link", Links::kNever, SmallFile::kUnreadable, 0},
      {"link", Links::kFollow, SmallFile::kRead, 100},     {"fifo", Links::kFollow, SmallFile::kNotRegular, 0},
      {"folder", Links::kFollow, SmallFile::kNotRegular, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts with old text to show that a failed read empties the string and does not leave the
    // caller with stale content.
    std::string text = "left over";
    // The limit is 100 bytes, so the file of 100 is read and the one of 101 is refused outright,
    // not cut short. The paths are absolute, so the folder handle plays no part.
    EXPECT_EQ(ReadSmallFile(AT_FDCWD, (folder / c.name).c_str(), 100, c.links, text), c.found);
    EXPECT_EQ(text.size(), c.size);
  }
}

TEST_F(ThemeState, AKcminputrcThatCannotBeReadWholeIsNeitherTakenNorWritten) {
  // Plasma's tool is not here, so the backend edits the file by hand.
  const fs::path config = root_ / "config";
  // The theme stands in the first lines, before 2 MiB of filler. A reader that stopped at a limit
  // would find it and look right, and a write based on that part would lose the rest.
  const std::string huge = "[Mouse]\ncursorTheme=Mine\n" + std::string(2 << 20, '#') + "\n";
  WriteFile(config / "kcminputrc", huge);
  const char* before = std::getenv("XDG_CONFIG_HOME");
  // Copied before the variable is changed, because the pointer from getenv may no longer be valid
  // after setenv.
  const std::string saved = before != nullptr ? before : "";
  ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  std::string why;
  std::unique_ptr<ThemeBackend> plasma = MakePlasmaBackend(nullptr, why);
  ASSERT_NE(plasma, nullptr) << why;
  ThemeReading reading;
  EXPECT_FALSE(plasma->Read(reading, why));
  EXPECT_NE(why.find("larger than any kcminputrc"), std::string::npos) << why;
  // Putting a setting back means rewriting the whole file, so it has to fail when the file could
  // not be read whole.
  EXPECT_FALSE(plasma->PutBack(ThemeSetting::Unset(), 24, why));
  EXPECT_EQ(ReadFile(config / "kcminputrc"), huge) << "never written back in part";
  // Other tests run in this process, so the variable gets its old value back, or is removed if it
  // was not set.
  if (before != nullptr) {
    ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
  } else {
    ::unsetenv("XDG_CONFIG_HOME");
  }
}

TEST(DesktopTool, ItsWordsStayOffOurOutputAndItsTimeIsBounded) {
  const struct {
    const char* what;
    std::vector<std::string> argv;
    bool ok;
    // The start of the expected message. For the failing tool it takes up the words from its
    // stderr, without the blanks in front.
    const char* why;
  } cases[] = {
      {"a tool that talks", {"sh", "-c", "echo Successfully applied; echo noise >&2"}, true, ""},
      {"a tool that fails", {"sh", "-c", "echo; echo '  cannot open display' >&2; exit 3"}, false,
       "sh failed with status 3 (cannot open display)"},
      {"a tool that never returns", {"sleep", "30"}, false, "sleep did not finish within 300 ms and was ended"},
      {"no such tool", {"quillomere-no-such-tool"}, false, "cannot start quillomere-no-such-tool"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Our own stdout and stderr, caught in a file around the call.
    std::FILE* caught = std::tmpfile();
    ASSERT_NE(caught, nullptr);
    // Text still waiting in our own buffers would otherwise be written after the switch and be
    // counted as the tool's.
    std::fflush(nullptr);
    // Keeps the real outputs, so that they can be put back before the results are checked.
    const int out = ::dup(1);
    const int err = ::dup(2);
    ::dup2(::fileno(caught), 1);
    ::dup2(::fileno(caught), 2);
    std::string why;
    // No check may stand between the two switches, since its message would land in the caught
    // file. The limit of 300 ms is far below the 30 seconds of the sleeping tool.
    const bool ok = RunDesktopTool(c.argv, 300, why);
    ::dup2(out, 1);
    ::dup2(err, 2);
    ::close(out);
    ::close(err);
    // The end of the file is at 0 only if nothing was written to it.
    EXPECT_EQ(::lseek(::fileno(caught), 0, SEEK_END), 0) << "nothing on our output";
    std::fclose(caught);
    EXPECT_EQ(ok, c.ok);
    // Compares just as many characters as are expected, so an empty expectation accepts whatever
    // the message holds.
    EXPECT_EQ(why.substr(0, std::strlen(c.why)), c.why);
  }
}

}  // namespace
}  // namespace quillomere::linux_shell
