#pragma once

#include <X11/Xlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "cursor/cursor_system.h"
#include "linux/x11/user_arrow.h"
#include "linux/x11/x11_handles.h"
#include "session/failure_log.h"

// The CursorSystem seam on X11. A phase cursor is made from the program's
// Xcursor file at the size nearest the user's, named as the arrow, and put
// in place of every cursor in the server carrying an arrow name
// (XFixesChangeCursorByName); the root window gets it too, so that windows
// without a cursor of their own show it. The user's pointer comes back the
// same way, from the user's own theme.

namespace quillomere::linux_shell {

class X11CursorSystem final : public CursorSystem {
 public:
  // cursorFolder holds the Xcursor files (moon1 ... moon20, default). From
  // now on the server tells of every cursor the pointer shows (XFixes
  // cursor notices), for IsFreshForeignArrow.
  X11CursorSystem(Display* display, std::filesystem::path cursorFolder, int size, FailureLog& failures);
  ~X11CursorSystem() override;
  X11CursorSystem(const X11CursorSystem&) = delete;
  X11CursorSystem& operator=(const X11CursorSystem&) = delete;

  CursorHandle LoadCursorFile(std::string_view bareName) override;
  bool SetSystemArrow(CursorHandle cursor) override;
  void DestroyCursor(CursorHandle cursor) override;
  bool ReloadCursorScheme() override;

  // The user's size from now on; true when it differs from the one before,
  // and the Moon is to be loaded again.
  bool SetSize(int size);

  // The theme the user's arrows come back from: the one the desktop's
  // setting stands for, told by the theme mode once it has put the setting
  // back (a settings daemon may still publish the Moon's for a while).
  // Empty: the theme the display's settings name.
  void SetUserTheme(std::string theme) { userTheme_ = std::move(theme); }

  // What the end is to do with the cursor on show over the root: the guard
  // does the same.
  const RootCursorEnd& rootCursorAtEnd() const { return rootEnd_; }

  // A program made a fresh arrow from the theme (toolkits do, for every new
  // window) and the pointer now shows it, not our Moon: the Moon is to go in
  // its place. Our own changes come back as notices too; the picture on
  // show tells them apart, and a notice whose picture has moved on already
  // waits for the later one.
  bool IsFreshForeignArrow(const XFixesCursorNotifyEvent& notice) const;

 private:
  using SharedXcursorImages = std::shared_ptr<const XcursorImages>;

  // A file as it is on disk now: a file written again or replaced has
  // another change time or inode.
  struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t bytes = 0;
    timespec modified{};
    timespec changed{};
    bool operator==(const FileStamp& other) const;
  };
  static std::optional<FileStamp> StampOf(const std::filesystem::path& path);

  // The decoded images of a file at one size, and which file they are.
  struct Images {
    SharedXcursorImages images;
    std::filesystem::path path;
    int size = 0;
    std::optional<FileStamp> stamp;
  };

  // Whether the server shows the picture we last installed.
  bool ShowsOurs(const XFixesCursorImage& shown) const;

  Display* display_;
  RootCursorEnd rootEnd_;
  std::string userTheme_;
  std::filesystem::path folder_;
  int size_;
  std::map<Cursor, Images> loaded_;  // handed out, not yet installed
  Cursor installed_ = None;
  SharedXcursorImages installedImages_;
  // The file on show, kept so that putting the Moon back in place of a fresh
  // arrow reads nothing from disk; used only while the size asked for and
  // the file's stamp are the same.
  std::optional<Images> kept_;
  FailureLog& failures_;
};

}  // namespace quillomere::linux_shell
