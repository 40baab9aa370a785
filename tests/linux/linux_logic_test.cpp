// The Linux shell's parts that need neither a display nor a bus.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cursor/hemisphere.h"
#include "linux/desktop/autostart_entry.h"
#include "linux/desktop/data_folder.h"
#include "platform/locale_territory.h"
#include "platform/zone_place.h"
#include "session/moon_session.h"
#include "tip/phase_tip.h"
#include "phase/civil_time.h"
#include "phase/moon_events.h"
#include "linux/desktop/session_kind.h"
#include "linux/theme/moon_themes.h"
#include "linux/theme/theme_backend.h"
#include "linux/theme/theme_mode.h"
#include "linux/dbus/status_notifier_item.h"
#include "linux/dbus/tray_menu.h"
#include "linux/x11/xsettings.h"
#include "linux/xembed/icon_picture.h"
#include "linux/xembed/menu_rows.h"

namespace quillomere::linux_shell {
namespace {

namespace fs = std::filesystem;
using platform::EffectiveLocale;
using platform::LocaleTerritory;

// The territory counts when it is two letters after the underscore, so es_419 and en_A1 give an
// empty string. Whatever follows a dot or an at sign is dropped and lower case is raised:
// en_au.utf8 gives AU. The language in front may be missing, as _NZ shows.
TEST(LocaleTerritory, TakesTheTwoLettersAfterTheUnderscore) {
  const struct {
    const char* locale;
    const char* territory;
  } cases[] = {
      {"en_AU.UTF-8", "AU"}, {"pt_BR", "BR"},     {"de_DE@euro", "DE"}, {"sr_RS.UTF-8@latin", "RS"},
      {"en_au.utf8", "AU"},  {"C", ""},           {"POSIX", ""},        {"C.UTF-8", ""},
      {"en", ""},            {"es_419.UTF-8", ""}, {"", ""},            {"en_A1", ""},
      {"_NZ", "NZ"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.locale);
    EXPECT_EQ(LocaleTerritory(c.locale), c.territory);
  }
}

// The arguments rank from left to right, and null and an empty string both count as unset. With
// none set the result is an empty string and not null, so it can go straight into LocaleTerritory.
TEST(LocaleTerritory, TheFirstSetVariableWinsAndSouthernTerritoriesAreSouth) {
  EXPECT_EQ(EffectiveLocale("en_AU.UTF-8", "de_DE", "ja_JP"), "en_AU.UTF-8");
  EXPECT_EQ(EffectiveLocale("", "de_DE", "ja_JP"), "de_DE");
  EXPECT_EQ(EffectiveLocale(nullptr, nullptr, "ja_JP"), "ja_JP");
  EXPECT_EQ(EffectiveLocale(nullptr, nullptr, nullptr), "");
  EXPECT_EQ(HemisphereOfNation(LocaleTerritory("en_NZ.UTF-8")), Hemisphere::kSouth);
  EXPECT_EQ(HemisphereOfNation(LocaleTerritory("ja_JP.UTF-8")), Hemisphere::kNorth);
  // C.UTF-8 has no territory, so HemisphereOfNation gets an empty string and answers north, its
  // fallback.
  EXPECT_EQ(HemisphereOfNation(LocaleTerritory("C.UTF-8")), Hemisphere::kNorth);
}

// An XSETTINGS property built by hand, in either byte order.
class XSettingsBytes {
 public:
  // Writes the twelve bytes of the header: the byte order with three bytes of padding, the serial
  // at offset 4 and the count at offset 8. Patch() and the tests that overwrite single bytes
  // depend on these offsets.
  explicit XSettingsBytes(bool bigEndian = false) : big_(bigEndian) {
    bytes_ = {static_cast<std::uint8_t>(big_ ? 1 : 0), 0, 0, 0};
    U32(7);  // serial
    U32(0);  // count, set by Count()
  }
  // The length written before the value is the unpadded one: DMZ-White is stored as length 9 and
  // takes 12 bytes. Returning the builder itself lets the calls be chained.
  XSettingsBytes& String(const std::string& name, const std::string& value) {
    Head(1, name);
    U32(static_cast<std::uint32_t>(value.size()));
    Padded(value);
    return Counted();
  }
  // The cast keeps the bits of a negative number, so -24 goes out as 0xFFFFFFE8 and a reader must
  // take the field as signed to see it as negative.
  XSettingsBytes& Integer(const std::string& name, std::int32_t value) {
    Head(0, name);
    U32(static_cast<std::uint32_t>(value));
    return Counted();
  }
  // A colour has a fixed body of eight bytes and no length field, so a reader that does not want
  // it must still know its size to find the setting after it.
  XSettingsBytes& Colour(const std::string& name) {
    Head(2, name);
    // Equal bytes read the same in both byte orders, so nothing has to be swapped here.
    for (int i = 0; i < 8; ++i) bytes_.push_back(0xAB);
    return Counted();
  }
  // Overwrites the count without adding a setting, which lets a test claim more settings than the
  // bytes hold. A setting added afterwards counts on from this number.
  XSettingsBytes& SetCount(std::uint32_t count) {
    count_ = count;
    Patch();
    return *this;
  }
  // Returns a copy, so a test can damage the bytes and still take good ones from the same builder.
  std::vector<std::uint8_t> bytes() const { return bytes_; }

 private:
  // Keeps the low 16 bits of the argument; the casts drop the rest. A name length of 19 becomes 0,
  // 19 in big order and 19, 0 in little order.
  void U16(std::uint32_t v) {
    const std::uint8_t b[2] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)};
    if (big_) bytes_.insert(bytes_.end(), {b[1], b[0]});
    else bytes_.insert(bytes_.end(), {b[0], b[1]});
  }
  // U16 swaps only within its own half, so the order of the halves has to change here as well.
  // 0x01020304 is written as 1, 2, 3, 4 in big order and as 4, 3, 2, 1 in little order.
  void U32(std::uint32_t v) {
    if (big_) {
      U16(v >> 16);
      U16(v & 0xFFFF);
    } else {
      U16(v & 0xFFFF);
      U16(v >> 16);
    }
  }
  // Pads by the length of the whole buffer, not of the text. That is the same thing as long as the
  // text starts on a multiple of four, which holds because the header, the heads and the bodies
  // all end on one.
  void Padded(const std::string& text) {
    bytes_.insert(bytes_.end(), text.begin(), text.end());
    while (bytes_.size() % 4 != 0) bytes_.push_back(0);
  }
  // The part that the three kinds of setting share. The 19 letters of Gtk/CursorThemeName take 20
  // bytes, so its head is 4 + 20 + 4 = 28 bytes long.
  void Head(std::uint8_t type, const std::string& name) {
    bytes_.push_back(type);
    bytes_.push_back(0);
    U16(static_cast<std::uint32_t>(name.size()));
    Padded(name);
    U32(0);  // last change
  }
  // The last step of String, Integer and Colour. The count is corrected after every setting, so
  // bytes() is consistent at any point of a chain and no closing call is needed.
  XSettingsBytes& Counted() {
    ++count_;
    Patch();
    return *this;
  }
  // Replaces the count at offset 8 by cutting the buffer there, writing the number through U32 so
  // that it follows the byte order, and putting the settings back behind it. It needs at least
  // twelve bytes, which the constructor has written.
  void Patch() {
    std::vector<std::uint8_t> saved(bytes_.begin() + 12, bytes_.end());
    bytes_.resize(8);
    U32(count_);
    bytes_.insert(bytes_.end(), saved.begin(), saved.end());
  }
  bool big_;
  std::uint32_t count_ = 0;
  std::vector<std::uint8_t> bytes_;
};

// A few lines in the form of zone.tab and zone1970.tab, as tzdata has them:
// comments, one country or several, minutes or seconds in the coordinates.
constexpr std::string_view kZoneTab =
    "# tzdb timezone descriptions\n"
    "#\n"
    "AU\t-3352+15113\tAustralia/Sydney\tNew South Wales (most areas)\n"
    "BR\t+0249-06040\tAmerica/Boa_Vista\tRoraima\n"
    "BR\t-0308-06001\tAmerica/Manaus\tAmazonas (east)\n"
    "UG\t+0019+03225\tAfrica/Kampala\n"
    "KE,DJ,ER,ET,KM,MG,SO,TZ,UG,YT\t-0117+03649\tAfrica/Nairobi\n"
    "US\t+404251-0740023\tAmerica/New_York\tEastern (most areas)\r\n"
    "XX\t-0000+00000\tNull/Island\n"
    "XX\t-00+000\tBroken/Short\n"
    "XX\tnorth\tBroken/Word\n";

// The zone must equal the whole name field of a line: Australia alone finds nothing, nor does the
// text of a comment. Kampala at +0019 is north and Nairobi at -0117 south, so the sign decides
// even close to the equator; only a latitude of zero is not south in spite of its minus.
TEST(ZonePlace, TheSignOfTheLatitudeOfTheZonesLine) {
  using platform::ZoneIsSouth;
  struct Case {
    const char* zone;
    // An empty optional means that the table has no usable answer, which is different from false,
    // a definite north.
    std::optional<bool> south;
  };
  const Case cases[] = {
      {"Australia/Sydney", true},  {"America/Boa_Vista", false}, {"America/Manaus", true},
      {"Africa/Kampala", false},   {"Africa/Nairobi", true},     {"America/New_York", false},
      {"Australia", std::nullopt}, {"Sydney", std::nullopt},     {"UTC", std::nullopt},
      {"", std::nullopt},          {"Broken/Word", std::nullopt}, {"Broken/Short", std::nullopt},
      {"Null/Island", false},
      {"New South Wales (most areas)", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zone);
    EXPECT_EQ(ZoneIsSouth(kZoneTab, c.zone), c.south);
  }
}

// Three steps towards a zone name: an alias followed to its target, a path cut down to the part
// below zoneinfo, and the value of TZ.
TEST(ZonePlace, LinksPathsAndTzNames) {
  // In a line that starts with L the target comes first and the alias second, so US/Eastern leads
  // to America/New_York.
  constexpr std::string_view kZi =
      "# version 2024a\nZ America/New_York -4:56:2 - LMT 1883 N 18 17u\n"
      "L America/New_York US/Eastern\nL America/Sao_Paulo Brazil/East\nL Etc/UTC UTC\n";
  EXPECT_EQ(platform::LinkTarget(kZi, "US/Eastern"), "America/New_York");
  EXPECT_EQ(platform::LinkTarget(kZi, "Brazil/East"), "America/Sao_Paulo");
  // A zone with a Z line of its own is no alias and gives an empty string; so does US below, which
  // is just the beginning of an alias.
  EXPECT_EQ(platform::LinkTarget(kZi, "America/New_York"), "");
  EXPECT_EQ(platform::LinkTarget(kZi, "US"), "");

  // Serves the TZ table further down too, where path holds the value of TZ.
  struct PathCase {
    const char* path;
    const char* zone;
  };
  // What counts is the text after zoneinfo/, so a relative link target works like an absolute one.
  // A leading posix/ or right/ is dropped. A path that climbs out with two dots, or that has no
  // zoneinfo folder in it, gives no name.
  const PathCase paths[] = {
      {"/usr/share/zoneinfo/Europe/Berlin", "Europe/Berlin"},
      {"../usr/share/zoneinfo/Australia/Sydney", "Australia/Sydney"},
      {"/usr/share/zoneinfo/posix/America/Manaus", "America/Manaus"},
      {"/usr/share/zoneinfo/right/Etc/UTC", "Etc/UTC"},
      {"/usr/share/zoneinfo/", ""},
      {"/usr/share/zoneinfo/../../../etc/passwd", ""},
      {"/etc/my-own-zone", ""},
  };
  for (const PathCase& c : paths) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(platform::ZoneNameFromPath(c.path), c.zone);
  }

  // What TZ names: a zone file of the tree (here: the names that "exist"),
  // else nothing, since a POSIX rule string has no place.
  auto exists = [](std::string_view name) {
    return name == "Australia/Sydney" || name == "EST5EDT" || name == "UTC";
  };
  // A leading colon is dropped before the name is looked up. Pacific/Auckland comes out although
  // the predicate does not know it, so a full path into the tree is accepted without asking.
  // EST5EDT could be read as a rule too, but a zone file of that name wins.
  const PathCase tzs[] = {
      {"Australia/Sydney", "Australia/Sydney"}, {":Australia/Sydney", "Australia/Sydney"},
      {"/usr/share/zoneinfo/Pacific/Auckland", "Pacific/Auckland"}, {"EST5EDT", "EST5EDT"},
      {"<+03>-3", ""}, {"AEST-10AEDT,M10.1.0,M4.1.0/3", ""}, {"Nowhere/Atlantis", ""}, {"", ""}, {":", ""},
      {"../../etc/UTC", ""},
  };
  for (const PathCase& c : tzs) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(platform::ZoneNameFromTz(c.path, exists), c.zone);
  }
}

// A TZ without a zone file is either a rule glibc reads or a name it does
// not know, which it reads as UTC.
TEST(ZonePlace, PosixRuleStrings) {
  // A rule needs a name and an offset. JST and <+03> lack the offset, UT0 has a name of two
  // letters where three are needed, and the brackets in <>3 are empty. Brackets are what allow
  // digits and signs in a name, as in <-0330>3:30.
  const std::pair<const char*, bool> cases[] = {
      {"UTC0", true},   {"JST-9", true},          {"EST5EDT,M3.2.0,M11.1.0", true}, {"<+03>-3", true},
      {"<-0330>3:30", true}, {"AEST-10AEDT,M10.1.0,M4.1.0/3", true},
      {"JST", false},   {"Europe/Berln", false},  {"UT0", false}, {"<+03>", false}, {"<>3", false},
      {"", false},      {"123", false},
  };
  for (const auto& [tz, rule] : cases) {
    SCOPED_TRACE(tz);
    EXPECT_EQ(platform::IsPosixTzRule(tz), rule);
  }
}

// Where the zone has no place: the region from LC_ALL, LC_TIME, LANG; the
// interface language (LC_MESSAGES) is not asked.
TEST(ZonePlace, TheRegionLocaleIsTheFirstOfLcAllLcTimeLang) {
  EXPECT_EQ(platform::RegionLocale("en_AU.UTF-8", "de_DE", "ja_JP"), "en_AU.UTF-8");
  // The empty first value is passed over and the second one answers, so the en_US of LANG is not
  // reached and the region is New Zealand.
  EXPECT_EQ(platform::RegionLocale("", "en_NZ.UTF-8", "en_US.UTF-8"), "en_NZ.UTF-8");
  EXPECT_EQ(platform::RegionLocale(nullptr, nullptr, "pt_BR.UTF-8"), "pt_BR.UTF-8");
  EXPECT_EQ(platform::RegionLocale(nullptr, "", ""), "");
}

TEST(XSettings, FindsTheCursorThemeAndSizeInEitherByteOrder) {
  for (bool big : {false, true}) {
    SCOPED_TRACE(big);
    // The theme name and the colour are there to be skipped: a reader that gets the padding of a
    // string or the size of a colour wrong never arrives at the two cursor settings.
    const auto bytes = XSettingsBytes(big)
                           .String("Net/ThemeName", "Adwaita")
                           .Colour("Gtk/Colour")
                           .Integer("Gtk/CursorThemeSize", 48)
                           .String("Gtk/CursorThemeName", "DMZ-Black")
                           .bytes();
    const auto found = ParseXSettingsCursor(bytes);
    // An assertion that ends the test, because the lines after it dereference the result.
    ASSERT_TRUE(found);
    EXPECT_EQ(found->theme, "DMZ-Black");
    EXPECT_EQ(found->size, 48);
  }
}

// These properties are well formed, so parsing succeeds and just the unusable value is left out.
// Broken bytes are a different case and give no result at all.
TEST(XSettings, SettingsOfTheWrongTypeOrRangeCountAsUnset) {
  const struct {
    const char* what;
    // Held by value on purpose: the chained calls return a reference to a temporary builder, and
    // the copy made here outlives it.
    XSettingsBytes settings;
  } cases[] = {
      {"nothing", XSettingsBytes()},
      {"size as text", XSettingsBytes().String("Gtk/CursorThemeSize", "24")},
      {"theme as number", XSettingsBytes().Integer("Gtk/CursorThemeName", 3)},
      {"empty theme", XSettingsBytes().String("Gtk/CursorThemeName", "")},
      {"size zero", XSettingsBytes().Integer("Gtk/CursorThemeSize", 0)},
      {"negative size", XSettingsBytes().Integer("Gtk/CursorThemeSize", -24)},
      {"huge size", XSettingsBytes().Integer("Gtk/CursorThemeSize", 100000)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto found = ParseXSettingsCursor(c.settings.bytes());
    ASSERT_TRUE(found);
    EXPECT_FALSE(found->theme);
    EXPECT_FALSE(found->size);
  }
}

// The values sit on the edges of what is accepted: 512 is the largest size, a serial of 0xFFFFFFFF
// needs all 32 bits unsigned, and the theme names of 4, 1 and 255 bytes need 0, 3 and 1 bytes of
// padding.
TEST(XSettings, WhatTheProgramPublishesReadsBackAsIt) {
  const struct {
    const char* what;
    std::optional<std::string> theme;
    std::optional<int> size;
    std::uint32_t serial;
  } cases[] = {
      {"theme and size", "quillomere-moon7", 24, 1},
      {"theme only", "DMZ-White", std::nullopt, 2},
      {"size only", std::nullopt, 48, 3},
      {"nothing", std::nullopt, std::nullopt, 4},
      {"a name a multiple of four long", "abcd", 512, 0xFFFFFFFFU},
      {"a name of one byte", "x", 1, 9},
      {"the longest theme name", std::string(255, 'n'), 96, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CursorSettings settings;
    settings.theme = c.theme;
    settings.size = c.size;
    settings.serial = c.serial;
    const std::vector<std::uint8_t> bytes = EncodeXSettingsCursor(settings);
    // Each part of the format is padded to four bytes, so a total that is not a multiple of four
    // means that a padding step was missed.
    EXPECT_EQ(bytes.size() % 4, 0U);
    const auto found = ParseXSettingsCursor(bytes);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->theme, c.theme);
    EXPECT_EQ(found->size, c.size);
    EXPECT_EQ(found->serial, c.serial);
  }
}

// The encoder drops a value that the parser would count as unset and still publishes the other
// one.
TEST(XSettings, WhatAReaderWouldNotTakeIsNotPublished) {
  const struct {
    const char* what;
    std::optional<std::string> theme;
    std::optional<int> size;
  } cases[] = {
      {"empty theme", std::string(), 24},
      {"size zero", "DMZ-White", 0},
      {"negative size", "DMZ-White", -24},
      {"huge size", "DMZ-White", 513},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CursorSettings settings;
    settings.theme = c.theme;
    settings.size = c.size;
    // The encoder writes the least significant byte first, so the byte at offset 8 below is the
    // low end of the count.
    const std::vector<std::uint8_t> bytes = EncodeXSettingsCursor(settings);
    const auto found = ParseXSettingsCursor(bytes);
    ASSERT_TRUE(found);
    // One setting fewer: the count says so too.
    EXPECT_EQ(bytes[8], 1U);
    // Exactly one of the two survives in each case: the size where the theme is empty, the theme
    // where the size is out of range.
    EXPECT_EQ(found->theme.has_value(), !c.theme->empty());
    EXPECT_EQ(found->size.has_value(), c.theme->empty());
  }
}

// Byte for byte as the format has it, for readers that are not ours.
TEST(XSettings, PublishedBytesFollowTheFormat) {
  CursorSettings settings;
  settings.theme = "abcde";
  settings.size = 32;
  // Four different bytes, so that a swapped order would show. The serial appears in the header and
  // again as the last change of both settings.
  settings.serial = 0x01020304;
  // The header has 12 bytes, the string setting 28 + 4 + 8 = 40 and the integer setting 28 + 4 =
  // 32, which makes 84. The theme stands before the size.
  const std::vector<std::uint8_t> expected = {
      0, 0, 0, 0,  4, 3, 2, 1,  2, 0, 0, 0,                                      // LSB first, serial, count
      1, 0, 19, 0, 'G', 't', 'k', '/', 'C', 'u', 'r', 's', 'o', 'r', 'T', 'h',  // string, name length
      'e', 'm', 'e', 'N', 'a', 'm', 'e', 0,  4, 3, 2, 1,                         // padded, last change
      5, 0, 0, 0,  'a', 'b', 'c', 'd', 'e', 0, 0, 0,                             // value length, padded
      0, 0, 19, 0, 'G', 't', 'k', '/', 'C', 'u', 'r', 's', 'o', 'r', 'T', 'h',  // integer
      'e', 'm', 'e', 'S', 'i', 'z', 'e', 0,  4, 3, 2, 1,  32, 0, 0, 0,
  };
  EXPECT_EQ(EncodeXSettingsCursor(settings), expected);
}

TEST(XSettings, MalformedPropertiesAreRejected) {
  // The source of most of the damaged copies: 12 bytes of header, 44 for the theme and 32 for the
  // size, 88 together.
  const auto good = XSettingsBytes().String("Gtk/CursorThemeName", "DMZ-White").Integer("Gtk/CursorThemeSize", 32);
  std::vector<std::vector<std::uint8_t>> cases;
  cases.push_back({});
  auto badOrder = good.bytes();
  // The byte order is 0 or 1; with another value no number after it could be read.
  badOrder[0] = 2;
  cases.push_back(badOrder);
  // The cuts at 3 and 11 end inside the header, 15 inside the head of the first setting, 30 inside
  // its name, and 50 inside its value, which fills bytes 44 to 52.
  for (std::size_t cut : {3, 11, 15, 30, 50}) {
    auto truncated = good.bytes();
    truncated.resize(cut);
    cases.push_back(truncated);
  }
  auto moreThanThere = good;
  // Two settings are there and the count says three, so the third would start at byte 88, just
  // past the end.
  cases.push_back(moreThanThere.SetCount(3).bytes());
  auto hugeString = XSettingsBytes().String("Gtk/CursorThemeName", "abcd").bytes();
  // The last eight bytes are the length and then abcd. Setting the lowest and the highest byte of
  // the length turns 4 into 0xFF0000FF, far more than the four bytes that follow.
  hugeString[hugeString.size() - 8] = 0xFF;  // the value's length
  hugeString[hugeString.size() - 5] = 0xFF;
  cases.push_back(hugeString);
  auto unknownType = good.bytes();
  // Byte 12 is the type of the first setting. The length of an unknown type cannot be known, so
  // nothing behind it can be found either.
  unknownType[12] = 9;
  cases.push_back(unknownType);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_FALSE(ParseXSettingsCursor(cases[i]));
  }
}

TEST(TrayMenu, TheWindowsItemsBelowTheDisabledPhaseLines) {
  const auto items = TrayMenuItems("79 % 満ちていく月", "満月 12月24日 10:28・新月 1月8日 6:12", TipLanguage::kJapanese);
  // Ends the test on a wrong count, since the lines below index up to row 5.
  ASSERT_EQ(items.size(), 6U);
  EXPECT_EQ(items[0].label, "79 % 満ちていく月");
  EXPECT_FALSE(items[0].enabled);
  EXPECT_EQ(items[1].label, "満月 12月24日 10:28・新月 1月8日 6:12");
  EXPECT_FALSE(items[1].enabled);
  EXPECT_TRUE(items[2].separator);
  EXPECT_EQ(items[3].label, "終了");
  EXPECT_EQ(items[3].id, kEndItemId);
  EXPECT_TRUE(items[4].separator);
  EXPECT_EQ(items[5].label, "バージョン");
  EXPECT_EQ(items[5].id, kVersionItemId);
}

// For a user who does not read Japanese the same items in English, at the
// same ids, so that the commands act alike.
TEST(TrayMenu, EnglishWordsForEveryoneElse) {
  const auto items = TrayMenuItems("79 % lit, waxing", "Full Moon Dec 24 10:28 · New Moon Jan 8 6:12",
                                   TipLanguage::kEnglish);
  ASSERT_EQ(items.size(), 6U);
  EXPECT_EQ(items[3].label, "Exit");
  EXPECT_EQ(items[3].id, kEndItemId);
  EXPECT_EQ(items[5].label, "Version");
  EXPECT_EQ(items[5].id, kVersionItemId);
}

// Japanese exactly where gettext would pick a Japanese catalogue.
TEST(UserLanguage, JapaneseWhereTheMessagesAreJapanese) {
  // The first three fields rank in the order in which they stand here, with empty and null both as
  // unset. They settle the locale, and then the fourth may override its language.
  struct Case {
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    // A list separated by colons. Its first entry beats the language of the locale, so en_US:ja
    // under a Japanese LANG gives English, but it has no effect where the locale is C, POSIX or
    // unset.
    const char* language;
    TipLanguage want;
  };
  constexpr TipLanguage kJa = TipLanguage::kJapanese;
  constexpr TipLanguage kEn = TipLanguage::kEnglish;
  const Case cases[] = {
      {nullptr, nullptr, "ja_JP.UTF-8", nullptr, kJa},
      {nullptr, nullptr, "ja_JP.eucJP", nullptr, kJa},
      {nullptr, nullptr, "ja", nullptr, kJa},
      {nullptr, nullptr, "en_US.UTF-8", nullptr, kEn},
      {nullptr, "en_US.UTF-8", "ja_JP.UTF-8", nullptr, kEn},   // the interface in English
      {nullptr, "ja_JP.UTF-8", "en_US.UTF-8", nullptr, kJa},
      {"en_GB.UTF-8", "ja_JP.UTF-8", "ja_JP.UTF-8", nullptr, kEn},
      {"", "", "ja_JP.UTF-8", nullptr, kJa},                   // empty counts as unset
      {nullptr, nullptr, "en_US.UTF-8", "ja:en", kJa},         // LANGUAGE's first entry
      {nullptr, nullptr, "ja_JP.UTF-8", "en_US:ja", kEn},
      {nullptr, nullptr, "ja_JP.UTF-8", ":ja", kJa},           // an empty first entry says nothing
      {nullptr, nullptr, "C.UTF-8", "ja", kEn},                // gettext ignores LANGUAGE under C
      {nullptr, nullptr, "POSIX", "ja", kEn},
      {nullptr, nullptr, nullptr, "ja", kEn},
      {nullptr, nullptr, nullptr, nullptr, kEn},
      {nullptr, nullptr, "jax_XX", nullptr, kEn},              // another language, not "ja"
  };
  for (const Case& c : cases) {
    // A string cannot be built from a null pointer, so null is shown as a dash; an empty value
    // stays empty and the two can be told apart in a failure.
    SCOPED_TRACE(std::string(c.lcAll ? c.lcAll : "-") + " " + (c.lcMessages ? c.lcMessages : "-") + " " +
                 (c.lang ? c.lang : "-") + " " + (c.language ? c.language : "-"));
    EXPECT_EQ(platform::MessagesLanguage(c.lcAll, c.lcMessages, c.lang, c.language), c.want);
  }
}

// The id and the event must both fit. A menu host also reports hovering and opening, and clicks on
// rows without a command, and none of these may end the program.
TEST(TrayMenu, OnlyClicksOnTheTwoCommandsAct) {
  const struct {
    std::int32_t id;
    const char* event;
    MenuAction action;
  } cases[] = {
      {kEndItemId, "clicked", MenuAction::kQuit},      {kVersionItemId, "clicked", MenuAction::kShowVersion},
      {kEndItemId, "hovered", MenuAction::kNone},      {kVersionItemId, "opened", MenuAction::kNone},
      {kPhaseItemId, "clicked", MenuAction::kNone},    {kMenuRootId, "clicked", MenuAction::kNone},
      {2, "clicked", MenuAction::kNone},               {-7, "clicked", MenuAction::kNone},
      {kEndItemId, "", MenuAction::kNone},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.id) + " " + c.event);
    EXPECT_EQ(ActionOfMenuEvent(c.id, c.event), c.action);
  }
}

// The Linux tip's words come from the session's moment: the phase, and the
// next events in local time, kept until the sooner has passed.
TEST(TrayTip, ThePhaseAndTheNextEventsInLocalTimeKeptUntilThePassOfTheSooner) {
  // 2000-01-01 00:00 UTC+9, 30 % and waning; the tip's local clock here is UTC+9 too.
  const std::int64_t start = SecondsFromCivil({1999, 12, 31, 15, 0, 0});
  // Shifts the seconds by nine hours and converts them as if they were UTC. The zone of the
  // machine is not asked, so the expected dates are the same everywhere.
  const LocalClock local = [](std::int64_t utc) { return CivilFromSeconds(utc + 9 * 3600); };
  NoCursorSystem cursors;
  MoonSession session(cursors, Hemisphere::kNorth);
  // The tick comes first because the tip describes the moment of the session's last tick.
  const auto at = [&](std::int64_t utc) {
    session.Tick(utc);
    return LongTipText(session.tip(), local, TipLanguage::kJapanese);
  };
  const TipText first = at(start);
  EXPECT_EQ(first.phase, "30 % 欠けていく月");
  const std::int64_t nextNew = NextNewMoon(start);
  const std::int64_t nextFull = NextFullMoon(start);
  // The checks below expect the new Moon in front, which is right only while it is the sooner
  // event. Here it falls on 6 January 2000 at 18:14 UTC, so on 7 January at 3:14 in the tip's
  // clock.
  ASSERT_LT(nextNew, nextFull);
  const ClockFields n = local(nextNew);
  const std::string newText = "新月 " + std::to_string(n.month) + "月" + std::to_string(n.day) + "日 ";
  // A search backwards from position 0 can match nowhere but at the start, so a result of 0 means
  // that the text begins with the expected date.
  EXPECT_EQ(first.events.view().rfind(newText, 0), 0U) << first.events.view();  // the sooner first
  // One second before the new Moon the same events; at it, the one after.
  EXPECT_EQ(at(nextNew - 1).events.str(), first.events.str());
  // At the very second of the new Moon it no longer counts as the next one, and the full Moon
  // moves to the front.
  const TipText after = at(nextNew);
  EXPECT_NE(after.events.str(), first.events.str());
  EXPECT_EQ(after.events.view().rfind("満月 ", 0), 0U) << after.events.view();
  // A clock set back a year finds that year's events, not the kept ones.
  const TipText back = at(start - 365 * kSecondsPerDay);
  const ClockFields f = local(NextFullMoon(start - 365 * kSecondsPerDay));
  // Searched for anywhere in the text, because the test does not settle which of the two events
  // comes first a year earlier.
  EXPECT_NE(back.events.str().find(std::to_string(f.month) + "月" + std::to_string(f.day) + "日"), std::string::npos)
      << back.events.view();
  // A copy with changed numbers gives the waxing words without moving the session to another date.
  TipMoment waxing = session.tip();
  waxing.percent = 79;
  waxing.waxing = true;
  EXPECT_EQ(LongTipText(waxing, local, TipLanguage::kJapanese).phase, "79 % 満ちていく月");
}

// A display name that is not empty is enough by itself; without one the session type has to say
// wayland. An empty display name counts as unset.
TEST(SessionKind, WaylandByEitherVariable) {
  EXPECT_TRUE(IsWaylandSession("wayland-0", nullptr));
  EXPECT_TRUE(IsWaylandSession(nullptr, "wayland"));
  EXPECT_FALSE(IsWaylandSession("", "x11"));
  EXPECT_FALSE(IsWaylandSession(nullptr, nullptr));
}

// Inside the quoted Exec value a quote and a dollar sign each get a backslash. The flag adds the
// autostart key, which an ordinary menu entry must not have.
TEST(DesktopEntry, QuotesTheProgramPath) {
  const std::string entry = DesktopEntry("/opt/my \"moon\"/$bin/quillomere", true);
  EXPECT_NE(entry.find("Exec=\"/opt/my \\\"moon\\\"/\\$bin/quillomere\"\n"), std::string::npos) << entry;
  EXPECT_NE(entry.find("X-GNOME-Autostart-enabled=true\n"), std::string::npos);
  EXPECT_EQ(DesktopEntry("/usr/bin/quillomere", false).find("Autostart"), std::string::npos);
}

TEST(DesktopEntry, AutostartFolder) {
  EXPECT_EQ(AutostartEntryPath("/cfg", "/home/u"), fs::path("/cfg/autostart/quillomere.desktop"));
  EXPECT_EQ(AutostartEntryPath(nullptr, "/home/u"), fs::path("/home/u/.config/autostart/quillomere.desktop"));
  // A configuration folder that is not absolute is ignored, as if it were unset, and the one below
  // the home folder is used.
  EXPECT_EQ(AutostartEntryPath("relative", "/home/u"), fs::path("/home/u/.config/autostart/quillomere.desktop"));
  // With neither folder known there is no place for the entry, which the empty path says.
  EXPECT_EQ(AutostartEntryPath(nullptr, nullptr), fs::path());
}

TEST(DataFolder, BesideTheProgramThenTheInstallPrefix) {
  const fs::path root = fs::path(::testing::TempDir()) / "quillomere-data-folder";
  // Clears what a run that was stopped halfway may have left, so that old folders cannot answer
  // for the new ones.
  fs::remove_all(root);
  fs::create_directories(root / "build/bin/cursors");
  fs::create_directories(root / "prefix/bin");
  fs::create_directories(root / "prefix/share/quillomere/cursors");
  fs::create_directories(root / "bare/bin");
  // A file named "cursors" is not the folder.
  std::ofstream(root / "bare/bin/cursors") << "x";
  // The program file itself is not created in this test; only its folder matters for the search.
  EXPECT_EQ(DataFolderOf(root / "build/bin/quillomere"), root / "build/bin");
  // No cursors folder lies beside this program, so share/quillomere next to its bin folder is
  // tried.
  EXPECT_EQ(DataFolderOf(root / "prefix/bin/quillomere"), root / "prefix/share/quillomere");
  EXPECT_EQ(DataFolderOf(root / "bare/bin/quillomere"), std::nullopt);
  fs::remove_all(root);
}

TEST(IconPixmap, StraightAlphaInNetworkOrder) {
  // Premultiplied pixels as 32-bit numbers. In 0x80402010 the red is 64 at an alpha of 128, so 64
  // * 255 / 128 = 127.5 is rounded to 0x80. A pixel with alpha 0 has nothing to divide by and
  // comes out as zeros.
  const std::uint32_t pixels[] = {0xFF102030, 0x00000000, 0x80402010, 0x01010101};
  const std::vector<std::uint8_t> expected = {
      0xFF, 0x10, 0x20, 0x30,  // opaque: as it is
      0x00, 0x00, 0x00, 0x00,  // transparent
      0x80, 0x80, 0x40, 0x20,  // half: doubled back
      0x01, 0xFF, 0xFF, 0xFF,  // the faintest white
  };
  EXPECT_EQ(NetworkArgbFromPremultiplied(pixels, 4), expected);
}

// The XEmbed icon's own menu: the keyboard walks the enabled rows only,
// round the ends, and the greyed phase lines are never picked.
// swaybar names the item it dropped by service and path; a name that only
// starts as ours (:1.39 against our :1.399) is another program's.
TEST(StatusNotifierItem, OnlyOurOwnDroppedItemIsRegisteredAgain) {
  const struct {
    const char* dropped;
    bool ours;
  } cases[] = {
      {":1.39/StatusNotifierItem", true}, {":1.39", true},          {":1.399/StatusNotifierItem", false},
      {":1.3/StatusNotifierItem", false}, {":1.399", false},        {"", false},
      {"org.example.Other", false},       {":1.39/org/ayatana/NotificationItem/x", true},
  };
  for (const auto& c : cases) EXPECT_EQ(IsOurItem(c.dropped, ":1.39"), c.ours) << c.dropped;
  // Every string begins with an empty one, so an empty name of our own has to be ruled out
  // separately or it would claim all items.
  EXPECT_FALSE(IsOurItem(":1.39/StatusNotifierItem", ""));
}

TEST(XEmbedMenu, RowsAndTheKeyboardWalkOverThem) {
  const std::vector<MenuRow> rows = MenuRowsOf(TrayMenuItems("85 % lit, waxing", "Full Moon Dec 24 1:28",
                                                             TipLanguage::kJapanese));
  ASSERT_EQ(rows.size(), 6U);
  EXPECT_EQ(rows[3].label, "終了");
  EXPECT_EQ(rows[3].action, MenuAction::kQuit);
  EXPECT_EQ(rows[5].label, "バージョン");
  EXPECT_EQ(rows[5].action, MenuAction::kShowVersion);
  EXPECT_FALSE(rows[0].enabled);
  EXPECT_FALSE(rows[2].enabled) << "a separator";
  const struct {
    int from;
    int step;
    int to;
  } cases[] = {
      {-1, 1, 3}, {-1, -1, 5}, {3, 1, 5}, {5, 1, 3}, {3, -1, 5}, {5, -1, 3}, {0, 1, 3}, {99, 1, 3},
  };
  // Starting at -1 means that no row is picked yet: a step down lands on 3, the first enabled row,
  // and a step up on 5, the last. From 5 down the walk wraps past rows 0 to 2 to reach 3. A start
  // beyond the end, such as 99, is treated like none.
  for (const auto& c : cases) EXPECT_EQ(NextEnabledRow(rows, c.from, c.step), c.to) << c.from << " " << c.step;
  // Without an enabled row the answer is -1; the walk must stop after one round and not circle for
  // ever.
  EXPECT_EQ(NextEnabledRow({}, -1, 1), -1);
  EXPECT_EQ(NextEnabledRow({{"a", false, false, MenuAction::kNone}}, -1, 1), -1) << "nothing to pick";

  // No next Moon known: no empty row.
  EXPECT_EQ(MenuRowsOf(TrayMenuItems("85 %", "", TipLanguage::kEnglish)).size(), 5U);
}

TEST(XEmbedMenu, ThePointerFindsTheRowUnderIt) {
  const std::vector<MenuRow> rows = MenuRowsOf(TrayMenuItems("a", "b", TipLanguage::kEnglish));
  // Rows are 20 high, separators 9, with a margin of 4 above and below. Row 5 starts at 4 + 20 +
  // 20 + 9 + 20 + 9 = 82 and ends at 102, and the lower margin makes 106.
  const MenuLayout layout = LayOutMenu(rows, 20, 9, 4);
  EXPECT_EQ(layout.tops, (std::vector<int>{4, 24, 44, 53, 73, 82}));
  EXPECT_EQ(layout.height, 106);
  const struct {
    int y;
    int row;
  } cases[] = {{0, -1}, {3, -1}, {4, 0}, {23, 0}, {24, 1}, {52, 2}, {53, 3}, {72, 3}, {101, 5}, {102, -1}, {500, -1}};
  // A row owns its top edge but not its bottom one: 23 is still row 0 and 24 is row 1. A separator
  // is reported as a row too, so the caller has to look at whether it is enabled. The margins give
  // -1.
  for (const auto& c : cases) EXPECT_EQ(RowAt(rows, layout, 20, 9, c.y), c.row) << c.y;
}

// Fills in four bytes a pixel in the order alpha, red, green, blue, with the red not multiplied by
// the alpha.
IconPixmap Square(int side, std::uint8_t alpha, std::uint8_t red) {
  IconPixmap picture{side, side, {}};
  for (int i = 0; i < side * side; ++i) picture.argb.insert(picture.argb.end(), {alpha, red, 0, 0});
  return picture;
}

// The tray's size picks the nearest larger picture (crisp when scaled down);
// above the largest, the largest.
TEST(XEmbedIcon, TheNearestLargerPictureScaledToTheTraysSize) {
  const std::vector<IconPixmap> pictures = {Square(16, 255, 1), Square(24, 255, 2), Square(48, 255, 3)};
  const struct {
    int size;
    std::size_t index;
  } cases[] = {{1, 0}, {16, 0}, {17, 1}, {24, 1}, {25, 2}, {48, 2}, {96, 2}};
  for (const auto& c : cases) EXPECT_EQ(NearestLargerPicture(pictures, c.size), c.index) << c.size;
  // The 0 for an empty list is no valid index, so a caller has to check for an empty list before
  // using it.
  EXPECT_EQ(NearestLargerPicture({}, 16), 0U);

  // Half-transparent red comes out premultiplied; scaling an even colour
  // keeps it even.
  for (const int size : {24, 14}) {
    // 24 is the picture's own size and 14 makes it shrink, so the same colour is checked with and
    // without scaling.
    const UniqueCairoSurface surface = IconSurface(Square(24, 128, 255), size);
    ASSERT_TRUE(surface) << size;
    EXPECT_EQ(cairo_image_surface_get_width(surface.get()), size);
    const auto* pixels = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(surface.get()));
    // The stride is in bytes and may be larger than a row of pixels, so the row offset is counted
    // with it and not with the width.
    const int stride = cairo_image_surface_get_stride(surface.get()) / 4;
    // The first pixel, the middle one and the last: the corners are where scaling would mix in
    // transparent surroundings.
    for (const int at : {0, size / 2 * stride + size / 2, (size - 1) * stride + size - 1}) {
      // Red 255 at alpha 128 becomes 255 * 128 / 255 = 128, so both bytes are 0x80.
      EXPECT_EQ(pixels[at], 0x80800000U) << size << " " << at;
    }
  }
  IconPixmap shortData = Square(4, 255, 255);
  // Leaves 63 bytes where 4 by 4 pixels need 64; drawing them would read past the end.
  shortData.argb.pop_back();
  EXPECT_FALSE(IconSurface(shortData, 4)) << "fewer bytes than the size says";
  EXPECT_FALSE(IconSurface(Square(4, 255, 255), 0));
}

TEST(ThemeBackendChoice, EachDesktopThroughItsOwnInterface) {
  using K = ThemeBackendKind;
  // The desktop name is a list separated by colons and is compared item by item. A socket picks
  // sway without a desktop name. Where no name fits, the GNOME schema decides between its backend
  // and none. A missing settings daemon on X11 overrules the names and the schema, but not the
  // sway socket.
  const struct {
    const char* desktop;
    const char* sway;
    const char* hyprland;
    bool gnomeSchema;
    K kind;
    // Defaults to false, so the rows that do not concern X11 can leave it out.
    bool noDaemon = false;
  } cases[] = {
      {"GNOME", nullptr, nullptr, true, K::kGSettingsGnome},
      {"ubuntu:GNOME", nullptr, nullptr, true, K::kGSettingsGnome},
      {"Budgie:GNOME", nullptr, nullptr, true, K::kGSettingsGnome},
      {"Pantheon", nullptr, nullptr, true, K::kGSettingsGnome},
      {"X-Cinnamon", nullptr, nullptr, true, K::kGSettingsCinnamon},
      {"MATE", nullptr, nullptr, true, K::kGSettingsMate},
      {"KDE", nullptr, nullptr, true, K::kPlasma},
      {"XFCE", nullptr, nullptr, true, K::kXfconf},
      {"sway", "/run/user/1000/sway-ipc.sock", nullptr, true, K::kSway},
      {nullptr, "/run/user/1000/sway-ipc.sock", nullptr, false, K::kSway},
      {"Hyprland", nullptr, "abc_123", false, K::kHyprland},
      {"KDEX", nullptr, nullptr, true, K::kGSettingsGnome},  // a name is a whole list item
      {"GNOME", "", "", true, K::kGSettingsGnome},           // empty sockets are no sockets
      {nullptr, nullptr, nullptr, false, K::kNone},
      // X11 with no settings daemon: nothing reads a desktop's setting there.
      {nullptr, nullptr, nullptr, true, K::kXSettings, true},
      {"GNOME", nullptr, nullptr, true, K::kXSettings, true},
      {"XFCE", nullptr, nullptr, true, K::kXSettings, true},
      {nullptr, nullptr, nullptr, false, K::kXSettings, true},
      {"sway", "/run/user/1000/sway-ipc.sock", nullptr, true, K::kSway, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.desktop ? c.desktop : "(none)");
    SCOPED_TRACE(c.noDaemon);
    DesktopEnvironment environment;
    environment.currentDesktop = c.desktop;
    environment.swaySocket = c.sway;
    environment.hyprlandSignature = c.hyprland;
    environment.x11WithoutSettingsDaemon = c.noDaemon;
    EXPECT_EQ(ChooseThemeBackend(environment, c.gnomeSchema), c.kind);
  }
}

// An explicit request wins in both kinds of session; the kind of session matters only for the
// default.
TEST(ThemeBackendChoice, OnByDefaultOnlyOnWayland) {
  const struct {
    ThemeRequest request;
    bool wayland;
    bool wanted;
  } cases[] = {
      {ThemeRequest::kDefault, true, true},  {ThemeRequest::kDefault, false, false},
      {ThemeRequest::kOn, false, true},      {ThemeRequest::kOn, true, true},
      {ThemeRequest::kOff, true, false},     {ThemeRequest::kOff, false, false},
  };
  for (const auto& c : cases) EXPECT_EQ(WantsThemeMode(c.request, c.wayland), c.wanted);
}

}  // namespace
}  // namespace quillomere::linux_shell
