#pragma once

#include <string>
#include <vector>

#include "linux/dbus/tray_menu.h"

// The XEmbed icon's own menu, drawn by the program: the rows of the tray
// menu (the same items the exported menu has) and how the keyboard and the
// pointer move over them. No drawing here.

namespace quillomere::linux_shell {

struct MenuRow {
  std::string label;  // empty for a separator
  bool enabled = false;
  bool separator = false;
  MenuAction action = MenuAction::kNone;
};

// The rows top to bottom; an empty line (no next Moon known) takes no row.
std::vector<MenuRow> MenuRowsOf(const std::vector<TrayMenuItem>& items);

// The enabled row `step` rows (1 down, -1 up) from `from`, wrapping round as
// menus do; from -1 (nothing picked yet) down is the first enabled row and
// up the last. -1 when no row is enabled.
int NextEnabledRow(const std::vector<MenuRow>& rows, int from, int step);

// Where each row starts, from the rows' heights: text rows `textHeight`
// high, separators `separatorHeight`, below a top margin of `margin`.
struct MenuLayout {
  std::vector<int> tops;
  int height = 0;  // the window's, with the margin below too
};
MenuLayout LayOutMenu(const std::vector<MenuRow>& rows, int textHeight, int separatorHeight, int margin);

// The row at `y` in the window, -1 above, below or in a margin.
int RowAt(const std::vector<MenuRow>& rows, const MenuLayout& layout, int textHeight, int separatorHeight, int y);

}  // namespace quillomere::linux_shell
