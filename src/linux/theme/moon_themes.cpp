/*
 * Builds, refreshes and removes a family of cursor themes, one per picture, in the user's icon
 * folders. WriteMoonThemes reads each picture and has WriteDataTheme build a theme under a
 * temporary name and rename it into place, then LinkTheme points the second folder at it. The
 * shapes it links come from the caller, and ShapesOfTheme can collect them along
 * CursorThemeSearchPath. Before anything that already stands is replaced or removed, it is
 * recognised as the program's by its mark, its link target or the exact older layout. Work inside
 * a theme goes through open folder descriptors, so a path is not looked up anew at each step.
 */
#include "linux/theme/moon_themes.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <set>
#include <sstream>
#include <system_error>

#include "cursor/phase_cursor.h"
#include "cursor/xcursor_name.h"
#include "linux/theme/saved_theme.h"
#include "linux/theme/small_file.h"
#include "linux/unique_fd.h"
#include "linux/x11/arrow_names.h"

namespace quillomere::linux_shell {

namespace fs = std::filesystem;

namespace {

// The mark: a key of the program's own in index.theme. Loaders ignore keys
// they do not know.
constexpr std::string_view kMark = "X-Quillomere-Made-By=quillomere\n";
constexpr std::size_t kLargestIndex = 4096;
constexpr std::string_view kLegacyComment = "Comment=The Moon of now as the arrow, made by Quillomere;";

// Every file the band table names, the default arrow among them.
template <typename Visit>
void ForEachCursorFile(Visit visit) {
  visit(kDefaultCursorFile);
  for (const CursorBand& band : kCursorBands) {
    visit(band.waxing);
    // A band with one picture for both halves is visited once, so its theme is not written or
    // listed twice.
    if (band.waning != band.waxing) visit(band.waning);
  }
}

// IsCurrent compares a theme's index with this text as a whole, so a new base theme or a change of
// wording here makes existing themes be written again. The mark has to start a line after the
// first, because HasLine looks for a line break before it.
std::string IndexTheme(std::string_view name, const std::string& baseTheme) {
  return "[Icon Theme]\nName=" + std::string(name) +
         "\nComment=The Moon of now as the arrow, made by Quillomere; every other pointer is " + baseTheme +
         "'s\nInherits=" + baseTheme + "\n" + std::string(kMark);
}

std::string Errno(const std::string& what) { return what + ": " + std::strerror(errno); }

// A folder of the user's, opened without following a link at its end.
UniqueFd OpenFolder(int at, const char* name) {
  return UniqueFd(::openat(at, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

// A small regular file of ours, read without following a link at its end.
bool ReadOwnFile(int at, const char* name, std::string& text, std::size_t largest) {
  return ReadSmallFile(at, name, largest, Links::kNever, text) == SmallFile::kRead;
}

bool WriteNewFile(int at, const char* name, const std::string& bytes) {
  // O_EXCL makes this fail if the name exists already, so nothing is overwritten.
  const UniqueFd fd(::openat(at, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
  if (!fd) return false;
  std::size_t done = 0;
  while (done < bytes.size()) {
    // A write may take only part of the bytes, so each turn continues from what is done. An
    // interrupted call is tried again.
    const ssize_t put = ::write(fd.get(), bytes.data() + done, bytes.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    done += static_cast<std::size_t>(put);
  }
  return true;
}

std::string ReadLink(int at, const char* name) {
  std::array<char, 4096> target{};
  const ssize_t got = ::readlinkat(at, name, target.data(), target.size() - 1);
  // A failed read and a name that is not a link both give an empty string, which callers compare
  // with a full path and so take as no match.
  return got > 0 ? std::string(target.data(), static_cast<std::size_t>(got)) : std::string();
}

bool HasLine(const std::string& text, std::string_view line) {
  // The line break in front ties the match to the start of a line, and the mark brings its own at
  // the end, so the same words inside a longer line do not count.
  return text.find("\n" + std::string(line)) != std::string::npos;
}

// A folder with the program's mark.
bool IsOurFolder(int at, const std::string& name) {
  const UniqueFd folder = OpenFolder(at, name.c_str());
  std::string index;
  return folder && ReadOwnFile(folder.get(), "index.theme", index, kLargestIndex) && HasLine(index, kMark);
}

// What an earlier version wrote in ~/.icons, in exactly its shape: an
// index.theme of its words and links under the arrow names, nothing else.
bool IsLegacyFolder(int at, const std::string& name) {
  const UniqueFd folder = OpenFolder(at, name.c_str());
  std::string index;
  if (!folder || !ReadOwnFile(folder.get(), "index.theme", index, kLargestIndex)) return false;
  // Searching backwards from position 0 can match only at the very start. The name inside must
  // also be the folder's own, so a renamed copy is not taken for the program's.
  if (index.rfind("[Icon Theme]\nName=" + name + "\n" + std::string(kLegacyComment), 0) != 0) return false;
  // The /proc path leads to the folder already opened, so the listing and the index that was read
  // belong to the same folder even if the name is changed meanwhile.
  const fs::path path = fs::path("/proc/self/fd") / std::to_string(folder.get());
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(path, error)) {
    const std::string file = entry.path().filename().string();
    if (file != "index.theme" && file != "cursors") return false;
  }
  const UniqueFd cursors = OpenFolder(folder.get(), "cursors");
  if (!cursors) return false;
  for (const fs::directory_entry& entry : fs::directory_iterator(path / "cursors", error)) {
    const std::string file = entry.path().filename().string();
    bool arrow = false;
    for (const char* known : kArrowNames) arrow = arrow || file == known;
    struct stat st {};
    // The link itself is examined, not what it points to. One regular file, or one link under a
    // name outside the arrow names, is enough to make the folder the user's.
    if (!arrow || ::fstatat(cursors.get(), file.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(st.st_mode)) {
      return false;
    }
  }
  return !error;
}

// Removes only what the program writes into one of its folders; a folder
// the user has put more into stays, with that.
bool RemoveOurFiles(int at, const std::string& name) {
  {
    const UniqueFd folder = OpenFolder(at, name.c_str());
    if (!folder) return false;
    if (const UniqueFd cursors = OpenFolder(folder.get(), "cursors"); cursors) {
      for (const char* arrow : kArrowNames) ::unlinkat(cursors.get(), arrow, 0);
      // The links to the user's shapes; a file of the user's put here stays.
      std::error_code error;
      const fs::path path = fs::path("/proc/self/fd") / std::to_string(cursors.get());
      // The names are gathered first and unlinked afterwards, because what a listing returns while
      // its folder is being changed is not defined.
      std::vector<std::string> links;
      for (const fs::directory_entry& entry : fs::directory_iterator(path, error)) {
        if (entry.is_symlink(error)) links.push_back(entry.path().filename().string());
      }
      for (const std::string& link : links) ::unlinkat(cursors.get(), link.c_str(), 0);
    }
    ::unlinkat(folder.get(), "cursors", AT_REMOVEDIR);
    ::unlinkat(folder.get(), "index.theme", 0);
  }
  // Removing a folder works only when it is empty, so a file the user added makes this fail. The
  // false result tells callers that the name is still taken.
  return ::unlinkat(at, name.c_str(), AT_REMOVEDIR) == 0;
}

int RenameAt(int at, const char* from, const char* to, unsigned flags) {
  // Both names are resolved in the same folder, which keeps the rename within one file system and
  // lets the flags choose between swapping and refusing to replace.
  return static_cast<int>(::syscall(SYS_renameat2, at, from, at, to, flags));
}

// One theme, made whole under a name of its own beside the real one.
bool MakeTheme(int at, const char* temporary, const std::string& name, const std::string& baseTheme,
               const std::string& picture, const std::vector<ThemeShape>& shapes, std::string& failure) {
  if (::mkdirat(at, temporary, 0755) != 0) {
    failure = Errno(std::string("cannot make ") + temporary);
    return false;
  }
  const UniqueFd folder = OpenFolder(at, temporary);
  // Each step runs only while the ones before it succeeded, so no later step can overwrite errno
  // before the failure text is made from it.
  bool ok = folder && WriteNewFile(folder.get(), "index.theme", IndexTheme(name, baseTheme)) &&
            ::mkdirat(folder.get(), "cursors", 0755) == 0;
  const UniqueFd cursors = ok ? OpenFolder(folder.get(), "cursors") : UniqueFd();
  // The picture is stored once, under the first arrow name. The other names link to it by bare
  // file name, so the links still hold after the folder is renamed into place.
  ok = ok && cursors && WriteNewFile(cursors.get(), kArrowNames[0], picture);
  for (std::size_t i = 1; ok && i < kArrowNames.size(); ++i) {
    ok = ::symlinkat(kArrowNames[0], cursors.get(), kArrowNames[i]) == 0;
  }
  // A shape with an arrow name, or the same name twice, would fail here because the link exists
  // already. ShapesOfTheme returns neither.
  for (std::size_t i = 0; ok && i < shapes.size(); ++i) {
    ok = ::symlinkat(shapes[i].file.c_str(), cursors.get(), shapes[i].name.c_str()) == 0;
  }
  if (!ok) failure = Errno("cannot write the theme " + name);
  return ok;
}

// Whether an up-to-date theme of ours is already there.
bool IsCurrent(int at, const std::string& name, const std::string& baseTheme, const std::string& picture,
               const std::vector<ThemeShape>& shapes) {
  const UniqueFd folder = OpenFolder(at, name.c_str());
  std::string index;
  std::string shown;
  const UniqueFd cursors = folder ? OpenFolder(folder.get(), "cursors") : UniqueFd();
  // The index is compared before the picture, so a theme with another base is rejected without
  // reading its picture.
  if (!(cursors && ReadOwnFile(folder.get(), "index.theme", index, kLargestIndex) &&
        index == IndexTheme(name, baseTheme) && ReadOwnFile(cursors.get(), kArrowNames[0], shown, picture.size()) &&
        shown == picture)) {
    return false;
  }
  for (const ThemeShape& shape : shapes) {
    if (ReadLink(cursors.get(), shape.name.c_str()) != shape.file.string()) return false;
  }
  std::error_code error;
  std::size_t entries = 0;
  for (auto it = fs::directory_iterator(fs::path("/proc/self/fd") / std::to_string(cursors.get()), error);
       !error && it != fs::directory_iterator(); it.increment(error)) {
    ++entries;
  }
  // The loop above shows that the wanted shapes are there, and the count shows that nothing else
  // is. If the base theme had 40 shapes and now has 39 of them, the leftover link makes one entry
  // too many and the theme is rebuilt.
  return !error && entries == kArrowNames.size() + shapes.size();
}

// The theme in the data folder: made where nothing stands, brought up to
// date where ours stands (swapped in whole, so no loader sees half of it),
// skipped where anything else does.
bool WriteDataTheme(int at, const std::string& name, const std::string& baseTheme, const std::string& picture,
                    const std::vector<ThemeShape>& shapes, const std::string& legacyLink, std::string& failure,
                    bool& skipped) {
  struct stat st {};
  const bool there = ::fstatat(at, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
  if (there && S_ISLNK(st.st_mode) && !legacyLink.empty() && ReadLink(at, name.c_str()) == legacyLink) {
    // An earlier version's link to ~/.icons: ours, replaced by the folder.
    ::unlinkat(at, name.c_str(), 0);
    // The empty legacyLink keeps the second pass from entering this branch again, so the recursion
    // is one level deep.
    return WriteDataTheme(at, name, baseTheme, picture, shapes, {}, failure, skipped);
  }
  if (there && !(S_ISDIR(st.st_mode) && IsOurFolder(at, name))) {
    skipped = true;
    return true;
  }
  if (there && IsCurrent(at, name, baseTheme, picture, shapes)) return true;
  // The process id keeps two running copies from building in the same folder, as in
  // ".quillomere-moon1.new-1234". The leading dot also keeps the unfinished theme out of plain
  // listings.
  const std::string temporary = "." + name + ".new-" + std::to_string(::getpid());
  // An earlier process with the same id may have stopped halfway and left this folder, which would
  // make the mkdir in MakeTheme fail.
  if (IsOurFolder(at, temporary)) RemoveOurFiles(at, temporary);
  if (!MakeTheme(at, temporary.c_str(), name, baseTheme, picture, shapes, failure)) {
    RemoveOurFiles(at, temporary);
    return false;
  }
  // The exchange needs both names to exist, and swaps them in one step. Where nothing stood
  // before, RENAME_NOREPLACE makes the call fail if something has appeared since the check,
  // instead of replacing it.
  const bool placed = there ? RenameAt(at, temporary.c_str(), name.c_str(), RENAME_EXCHANGE) == 0
                            : RenameAt(at, temporary.c_str(), name.c_str(), RENAME_NOREPLACE) == 0;
  if (!placed) failure = Errno("cannot put the theme " + name + " in place");
  // What the temporary name holds depends on the rename: the old theme after an exchange, the
  // unused new one after a failure, and nothing after a plain move, when this call finds no
  // folder. The failure text is made before it because the removal can change errno.
  RemoveOurFiles(at, temporary);  // the old one after the exchange
  return placed;
}

// The link in ~/.icons: made where nothing stands, kept where it is ours,
// skipped where anything of the user's stands.
bool LinkTheme(int at, const std::string& name, const std::string& target, std::string& failure, bool& skipped) {
  struct stat st {};
  if (::fstatat(at, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    // A link to any other target belongs to the user and falls through to be skipped, since only
    // real folders are examined for the program's own content.
    if (S_ISLNK(st.st_mode) && ReadLink(at, name.c_str()) == target) return true;
    const bool ours = S_ISDIR(st.st_mode) && (IsLegacyFolder(at, name) || IsOurFolder(at, name));
    // Removal can fail even for a marked folder, when the user has put files into it. It then
    // counts as the user's, and no link is made.
    if (!ours || !RemoveOurFiles(at, name)) {
      skipped = true;
      return true;
    }
  }
  if (::symlinkat(target.c_str(), at, name.c_str()) != 0) {
    failure = Errno("cannot link " + name);
    return false;
  }
  return true;
}

UniqueFd OpenIconFolder(const fs::path& folder, std::string& failure) {
  std::error_code error;
  // The result is not looked at here, because the open below fails if the folder could not be made
  // and gives the reason.
  fs::create_directories(folder, error);
  UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!fd) {
    // Only the last part of the path is refused as a link. Links higher up, such as a home folder
    // reached through one, are followed as usual.
    failure = errno == ELOOP || errno == ENOTDIR
                  ? folder.string() + " is a link or not a folder; the program writes only into folders"
                  : Errno("cannot open " + folder.string());
  }
  return fd;
}

}  // namespace

std::string MoonThemeName(std::string_view cursorFile) {
  return std::string(kMoonThemePrefix) + std::string(XcursorName(cursorFile));
}

bool IsMoonTheme(std::string_view theme) { return theme.substr(0, kMoonThemePrefix.size()) == kMoonThemePrefix; }

std::vector<std::string> MoonThemeNames() {
  std::vector<std::string> names;
  ForEachCursorFile([&](std::string_view file) { names.push_back(MoonThemeName(file)); });
  return names;
}

fs::path UserIconFolder(const char* home) {
  // A relative HOME is treated like a missing one, since its meaning would change with the current
  // directory.
  if (home == nullptr || *home != '/') return {};
  return fs::path(home) / ".icons";
}

fs::path DataIconFolder(const char* dataHome, const char* home) {
  // A relative XDG_DATA_HOME is ignored and the folder under HOME is used instead.
  if (dataHome != nullptr && *dataHome == '/') return fs::path(dataHome) / "icons";
  return home != nullptr && *home == '/' ? fs::path(home) / ".local" / "share" / "icons" : fs::path();
}

std::vector<fs::path> CursorThemeSearchPath(const char* xcursorPath, const char* dataHome, const char* dataDirs,
                                            const char* home) {
  std::vector<fs::path> path;
  const auto add = [&path](const std::string& list, std::string_view under) {
    std::stringstream parts(list);
    std::string part;
    while (std::getline(parts, part, ':')) {
      // Empty and relative entries are dropped, so callers get absolute folders only.
      if (!part.empty() && part[0] == '/') path.push_back(under.empty() ? fs::path(part) : fs::path(part) / under);
    }
  };
  if (xcursorPath != nullptr && *xcursorPath != '\0') {
    std::string list(xcursorPath);
    // "~/" as the loaders read it.
    std::string expanded;
    std::stringstream parts(list);
    std::string part;
    while (std::getline(parts, part, ':')) {
      // With home "/home/u", "~/.icons" becomes "/home/u/.icons", the slash coming from the entry
      // itself. Without a home the entry keeps its "~" and is dropped by add as not absolute.
      if (part.rfind("~/", 0) == 0 && home != nullptr) part = std::string(home) + part.substr(1);
      expanded += part + ":";
    }
    add(expanded, "");
    // A set XCURSOR_PATH replaces the default folders altogether and is not joined with them.
    return path;
  }
  if (const fs::path data = DataIconFolder(dataHome, home); !data.empty()) path.push_back(data);
  if (const fs::path icons = UserIconFolder(home); !icons.empty()) path.push_back(icons);
  add(dataDirs != nullptr && *dataDirs != '\0' ? dataDirs : "/usr/local/share:/usr/share", "icons");
  path.emplace_back("/usr/share/pixmaps");
  return path;
}

std::vector<ThemeShape> ShapesOfTheme(const std::string& theme, const std::vector<fs::path>& searchPath) {
  // Bounds for a hostile or looping tree: a chain of themes, names per theme.
  constexpr std::size_t kLongestChain = 16;
  constexpr std::size_t kMostShapes = 2000;
  std::vector<ThemeShape> shapes;
  // Starting with the arrow names as seen keeps the user's own arrow out of the result, without a
  // separate test below.
  std::set<std::string> seen(std::begin(kArrowNames), std::end(kArrowNames));
  std::set<std::string> visited;
  std::vector<std::string> pending{theme};
  while (!pending.empty() && visited.size() < kLongestChain) {
    const std::string name = pending.front();
    pending.erase(pending.begin());
    // A name met before is passed over, which ends a cycle such as A inheriting B and B inheriting
    // A. Only accepted names count towards the chain limit.
    if (!IsThemeName(name) || IsMoonTheme(name) || !visited.insert(name).second) continue;
    std::string inherits;
    // A theme may be spread over several folders. Shapes are gathered from all of them, an earlier
    // folder winning for the same name, while the parents come from the first folder whose index
    // names some.
    for (const fs::path& folder : searchPath) {
      const fs::path themeFolder = folder / name;
      std::error_code error;
      std::vector<ThemeShape> here;
      // The limit counts the shapes of this folder together with those already kept, so one huge
      // folder cannot exceed it.
      for (auto it = fs::directory_iterator(themeFolder / "cursors", error);
           !error && it != fs::directory_iterator() && shapes.size() + here.size() < kMostShapes; it.increment(error)) {
        const std::string shape = it->path().filename().string();
        if (shape.empty() || shape[0] == '.' || seen.count(shape) > 0) continue;
        std::error_code unreadable;
        if (!fs::is_regular_file(it->path(), unreadable)) continue;  // follows the theme's own links
        here.push_back({shape, it->path()});
      }
      // A folder lists in no fixed order; the themes come out the same each time.
      std::sort(here.begin(), here.end(), [](const ThemeShape& a, const ThemeShape& b) { return a.name < b.name; });
      for (ThemeShape& shape : here) {
        seen.insert(shape.name);
        shapes.push_back(std::move(shape));
      }
      std::string index;
      // Through links, as the loaders read it: Debian's "default" theme is
      // a link to the chosen one's index.theme.
      if (inherits.empty() && ReadSmallFile(AT_FDCWD, (themeFolder / "index.theme").c_str(), 1 << 16, Links::kFollow,
                                            index) == SmallFile::kRead) {
        std::stringstream lines(index);
        std::string line;
        while (std::getline(lines, line)) {
          // The 9 is the length of "Inherits=". If a file has several such lines, the last one
          // stands.
          if (line.rfind("Inherits=", 0) == 0) inherits = line.substr(9);
        }
      }
    }
    // Depth first, as the loaders go: this theme's parents before its siblings'.
    std::vector<std::string> parents;
    std::stringstream list(inherits);
    std::string parent;
    while (std::getline(list, parent, ',')) {
      while (!parent.empty() && (parent.back() == ' ' || parent.back() == '\r')) parent.pop_back();
      while (!parent.empty() && parent.front() == ' ') parent.erase(parent.begin());
      if (!parent.empty()) parents.push_back(parent);
    }
    // If A inherits "B,C" and B inherits "D", the list goes from B,C to D,C once B is taken, so
    // the order is A, B, D, C and a shape in D wins over the same one in C.
    pending.insert(pending.begin(), parents.begin(), parents.end());
  }
  return shapes;
}

MoonThemesWritten WriteMoonThemes(const fs::path& dataIconFolder, const fs::path& iconFolder,
                                  const fs::path& cursorFolder, const std::string& baseTheme,
                                  const std::vector<ThemeShape>& shapes) {
  MoonThemesWritten written;
  if (dataIconFolder.empty()) {
    written.failure = "no folder for the Moon's cursor themes (neither XDG_DATA_HOME nor HOME is set)";
    return written;
  }
  const UniqueFd data = OpenIconFolder(dataIconFolder, written.failure);
  if (!data) return written;
  // When both settings lead to the same folder, a link would need the very name its theme already
  // has, so none are made. The comparison works on the path text alone and does not resolve links.
  const bool links = !iconFolder.empty() && iconFolder.lexically_normal() != dataIconFolder.lexically_normal();
  // A failure here is kept apart in linksFailure, so the themes themselves are still written, only
  // without links.
  const UniqueFd icons = links ? OpenIconFolder(iconFolder, written.linksFailure) : UniqueFd();
  ForEachCursorFile([&](std::string_view file) {
    // The visit cannot be broken off from inside, so after the first failure the remaining names
    // return at once. Themes already placed stay.
    if (!written.failure.empty()) return;
    const std::string name = MoonThemeName(file);
    const fs::path source = cursorFolder / std::string(XcursorName(file));
    std::string picture;
    // The program's own files: a cursor is far below a megabyte.
    if (!ReadOwnFile(AT_FDCWD, source.c_str(), picture, 1 << 20)) {
      written.failure = "cannot read " + source.string();
      return;
    }
    bool skipped = false;
    // This is the target an older link in the data folder would have. With no second folder it is
    // empty, and WriteDataTheme then does not look for such a link.
    const std::string legacyLink = links ? (iconFolder / name).string() : std::string();
    if (!WriteDataTheme(data.get(), name, baseTheme, picture, shapes, legacyLink, written.failure, skipped)) return;
    // A name skipped in the data folder gets no link, which would otherwise lead loaders to
    // something of the user's.
    if (!skipped && icons) {
      if (!LinkTheme(icons.get(), name, (dataIconFolder / name).string(), written.failure, skipped)) return;
    }
    // One list serves both folders: a name lands here also when its theme was written but the
    // place for its link was taken.
    if (skipped) written.skipped.push_back(name);
  });
  return written;
}

std::vector<std::string> RemoveMoonThemes(const fs::path& dataIconFolder, const fs::path& iconFolder) {
  std::vector<std::string> left;
  // The folders are only opened, not created, so removing from a place that does not exist does
  // nothing and reports nothing.
  const UniqueFd data = dataIconFolder.empty() ? UniqueFd() : OpenFolder(AT_FDCWD, dataIconFolder.c_str());
  const UniqueFd icons = iconFolder.empty() ? UniqueFd() : OpenFolder(AT_FDCWD, iconFolder.c_str());
  for (const std::string& name : MoonThemeNames()) {
    struct stat st {};
    // The link goes before the folder it points to, so loaders do not meet a link that leads
    // nowhere in between.
    if (icons && ::fstatat(icons.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
      const bool ourLink = S_ISLNK(st.st_mode) && ReadLink(icons.get(), name.c_str()) == (dataIconFolder / name).string();
      // The second condition does the work as well as the test: RemoveOurFiles runs only once the
      // folder is recognised, and a false result from it also leads to the line for the user.
      if (ourLink) {
        ::unlinkat(icons.get(), name.c_str(), 0);
      } else if (!(S_ISDIR(st.st_mode) && (IsLegacyFolder(icons.get(), name) || IsOurFolder(icons.get(), name)) &&
                   RemoveOurFiles(icons.get(), name))) {
        left.push_back((iconFolder / name).string() + " is not the program's; left as it is");
      }
    }
    if (data && ::fstatat(data.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
      // Older installs had it the other way round, with the folder in ~/.icons and the link here.
      // Only a link with exactly that target is removed.
      const bool legacyLink = S_ISLNK(st.st_mode) && ReadLink(data.get(), name.c_str()) == (iconFolder / name).string();
      if (legacyLink) {
        ::unlinkat(data.get(), name.c_str(), 0);
      } else if (!(S_ISDIR(st.st_mode) && IsOurFolder(data.get(), name) && RemoveOurFiles(data.get(), name))) {
        left.push_back((dataIconFolder / name).string() + " is not the program's (or holds files of the user's); "
                       "left as it is");
      }
    }
  }
  return left;
}

}  // namespace quillomere::linux_shell
