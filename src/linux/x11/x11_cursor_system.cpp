#include "linux/x11/x11_cursor_system.h"

#include <string>
#include <utility>

#include "linux/x11/arrow_names.h"
#include "linux/x11/user_arrow.h"
#include "cursor/xcursor_name.h"

namespace quillomere::linux_shell {

namespace {

CursorHandle ToHandle(Cursor cursor) { return reinterpret_cast<CursorHandle>(static_cast<std::uintptr_t>(cursor)); }
Cursor FromHandle(CursorHandle handle) { return static_cast<Cursor>(reinterpret_cast<std::uintptr_t>(handle)); }

}  // namespace

X11CursorSystem::X11CursorSystem(Display* display, std::filesystem::path cursorFolder, int size,
                                 FailureLog& failures)
    : display_(display), folder_(std::move(cursorFolder)), size_(size), failures_(failures) {
  // Which cursor shows over the root, and whose it is. A copy of it as the
  // root's own cursor shows at once unless a cursor for the pointer stands
  // in front (Debian's openbox): the Moon and the way back then go there,
  // as the window manager's did. Otherwise the root's own is the server's
  // when taking it away (None) changes nothing on show, else a window
  // manager's, which goes back at once as the copy so that the root shows
  // it until the Moon comes and after the end.
  const Window root = DefaultRootWindow(display_);
  RootCursor before = ReadRootCursor(display_);
  const Cursor copy = CursorFromPicture(display_, before);
  if (copy != None) XDefineCursor(display_, root, copy);
  if (copy != None && ReadRootCursor(display_).serial == before.serial) {
    // The root's own hides behind the pointer's; a guess at what it was.
    XDefineCursor(display_, root, None);
    rootEnd_.perPointer = true;
  } else {
    XDefineCursor(display_, root, None);
    if (ReadRootCursor(display_).serial == before.serial) {
      rootEnd_.what = RootCursorWhat::kServers;
    } else if (copy != None) {
      XDefineCursor(display_, root, copy);
    }
  }
  if (rootEnd_.what != RootCursorWhat::kServers) {
    rootEnd_.what = IsArrowName(display_, before.name) ? RootCursorWhat::kArrow : RootCursorWhat::kPicture;
    rootEnd_.picture = std::move(before);
  }
  if (copy != None) XFreeCursor(display_, copy);
  XFixesSelectCursorInput(display_, DefaultRootWindow(display_), XFixesDisplayCursorNotifyMask);
}

X11CursorSystem::~X11CursorSystem() {
  for (const auto& entry : loaded_) XFreeCursor(display_, entry.first);
  if (installed_ != None) XFreeCursor(display_, installed_);
}

bool X11CursorSystem::FileStamp::operator==(const FileStamp& o) const {
  const auto same = [](const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; };
  return device == o.device && inode == o.inode && bytes == o.bytes && same(modified, o.modified) &&
         same(changed, o.changed);
}

std::optional<X11CursorSystem::FileStamp> X11CursorSystem::StampOf(const std::filesystem::path& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return std::nullopt;
  return FileStamp{st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
}

CursorHandle X11CursorSystem::LoadCursorFile(std::string_view bareName) {
  const std::string name(XcursorName(bareName));
  // Only names of our own files: nothing from the band table has a slash.
  if (name.empty() || name.find('/') != std::string::npos) return nullptr;
  Images file{nullptr, folder_ / name, size_, StampOf(folder_ / name)};
  if (kept_ && kept_->stamp && kept_->stamp == file.stamp && kept_->path == file.path && kept_->size == size_) {
    file.images = kept_->images;
  } else {
    UniqueXcursorImages images(XcursorFilenameLoadImages(file.path.c_str(), size_));
    if (!images || images->nimage < 1) {
      failures_.Report("cannot read the cursor file \"" + file.path.string() + "\"; the pointer stays as it is");
      return nullptr;
    }
    file.images = SharedXcursorImages(images.release(), XcursorImagesDestroyer{});
  }
  const Cursor cursor = XcursorImagesLoadCursor(display_, file.images.get());
  if (cursor == None) return nullptr;
  // Named as the arrow, so that the restore finds every window it reached.
  XFixesSetCursorName(display_, cursor, kArrowNames[0]);
  loaded_[cursor] = std::move(file);
  return ToHandle(cursor);
}

bool X11CursorSystem::SetSystemArrow(CursorHandle handle) {
  const Cursor cursor = FromHandle(handle);
  const auto found = loaded_.find(cursor);
  if (found == loaded_.end()) return false;
  for (const char* name : kArrowNames) XFixesChangeCursorByName(display_, cursor, name);
  // Not both: the server keeps a cursor for the pointer on the root for good.
  if (rootEnd_.perPointer) {
    SetRootPointerCursor(display_, cursor);
  } else {
    XDefineCursor(display_, DefaultRootWindow(display_), cursor);
  }
  XFlush(display_);
  // The server keeps what it uses; the previous cursor is no longer ours to hold.
  if (installed_ != None) XFreeCursor(display_, installed_);
  installed_ = cursor;
  installedImages_ = found->second.images;
  kept_ = std::move(found->second);
  loaded_.erase(found);
  return true;
}

bool X11CursorSystem::SetSize(int size) {
  if (size == size_) return false;
  size_ = size;
  return true;
}

void X11CursorSystem::DestroyCursor(CursorHandle handle) {
  const Cursor cursor = FromHandle(handle);
  if (loaded_.erase(cursor) > 0) XFreeCursor(display_, cursor);
}

bool X11CursorSystem::ReloadCursorScheme() {
  const bool restored = RestoreUserArrow(display_, rootEnd_, userTheme_);
  if (restored) {
    installedImages_.reset();
    kept_.reset();
  }
  return restored;
}

bool X11CursorSystem::IsFreshForeignArrow(const XFixesCursorNotifyEvent& notice) const {
  if (!IsArrowName(display_, notice.cursor_name)) return false;
  const UniqueXCursorImage shown(XFixesGetCursorImage(display_));
  return shown && shown->cursor_serial == notice.cursor_serial && !ShowsOurs(*shown);
}

bool X11CursorSystem::ShowsOurs(const XFixesCursorImage& shown) const {
  return installedImages_ && ShowsImage(shown, *installedImages_->images[0]);
}

}  // namespace quillomere::linux_shell
