#pragma once

#include <X11/Xlib.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "linux/dbus/status_notifier_item.h"
#include "linux/dbus/tray_menu.h"
#include "linux/x11/x11_handles.h"
#include "linux/xembed/menu_rows.h"
#include "tip/phase_tip.h"

// The tray icon for XEmbed trays (i3bar, trayer, stalonetray), which show
// no StatusNotifierItem: a small window docked into the tray by the System
// Tray Protocol, with its own tip and its own menu. It keeps a connection of
// its own to the display, so its events never mix with the pointer's, and
// it answers with what the user asked for rather than calling back.

namespace quillomere::linux_shell {

// What came of one Dispatch().
struct XEmbedNotices {
  MenuAction action = MenuAction::kNone;  // 終了 or バージョン chosen in the menu
  bool showLines = false;                 // a left press: the phase lines, as hosts without a menu get
};

class XEmbedTray {
 public:
  // Null (logged) when the display cannot be opened. Without a tray on the
  // display yet the icon waits for one and docks when it starts.
  static std::unique_ptr<XEmbedTray> Open(const char* displayName, std::vector<IconPixmap> pictures,
                                          TipLanguage language);
  ~XEmbedTray();
  XEmbedTray(const XEmbedTray&) = delete;
  XEmbedTray& operator=(const XEmbedTray&) = delete;

  // The connection's descriptor, for the poll loop.
  int fd() const;
  // How long the loop may sleep: 0 when events wait already, until the
  // tip's delay ends while the pointer rests on the icon, else -1.
  int TimeoutMs() const;
  // Reads every waiting event.
  XEmbedNotices Dispatch();

  // The tip's and the menu's two lines, as the StatusNotifierItem has them.
  void SetTip(const std::string& phaseLine, const std::string& eventsLine);
  void SetIcon(std::vector<IconPixmap> pictures);
  // In a tray now: reparented into it.
  bool docked() const { return docked_; }

 private:
  using Clock = std::chrono::steady_clock;
  struct Atoms {
    Atom selection, opcode, manager, xembed, xembedInfo, trayVisual, trayOrientation, netWmName, utf8String,
        windowType, typeTooltip, typePopupMenu;
  };

  XEmbedTray(UniqueDisplay display, std::vector<IconPixmap> pictures, TipLanguage language);
  void Dock();
  void CreateIcon(Visual* visual, int depth);
  void DestroyIcon();
  void AskForSize(int side);
  void Handle(const XEvent& event, XEmbedNotices& notices);
  void HandleMenu(const XEvent& event, XEmbedNotices& notices);
  void DrawIcon();
  Window MakePopup(int x, int y, int width, int height, const char* name, Atom type);
  void ShowTip();
  void HideTip();
  void DrawTip();
  void OpenMenu(int x, int y, Time time);
  void CloseMenu();
  void DrawMenu();
  void Select(int row);
  std::string TipText() const;

  UniqueDisplay display_;
  int screen_ = 0;
  Window root_ = None;
  Atoms atoms_{};
  std::vector<IconPixmap> pictures_;
  TipLanguage language_;
  std::string phaseLine_;
  std::string eventsLine_;

  Window manager_ = None;
  Window icon_ = None;
  Visual* iconVisual_ = nullptr;
  int iconDepth_ = 0;
  Colormap iconColormap_ = None;  // ours, for a tray's ARGB visual
  bool argb_ = false;
  bool vertical_ = false;
  bool docked_ = false;
  int iconWidth_ = 0;
  int iconHeight_ = 0;

  Window tip_ = None;
  int tipWidth_ = 0;
  int tipHeight_ = 0;
  std::optional<Clock::time_point> tipDue_;

  Window menu_ = None;
  int menuWidth_ = 0;
  std::vector<MenuRow> rows_;
  MenuLayout layout_;
  int rowHeight_ = 0;
  int selected_ = -1;
  bool armed_ = false;  // the release of the press that opened the menu chooses nothing
};

}  // namespace quillomere::linux_shell
