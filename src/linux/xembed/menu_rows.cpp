/*
 * Turns tray menu items into rows and does the arithmetic for placing them, finding one under the
 * pointer and stepping between them.
 */
#include "linux/xembed/menu_rows.h"

namespace quillomere::linux_shell {

std::vector<MenuRow> MenuRowsOf(const std::vector<TrayMenuItem>& items) {
  std::vector<MenuRow> rows;
  for (const TrayMenuItem& item : items) {
    if (!item.separator && item.label.empty()) continue;
    rows.push_back({item.separator ? std::string() : item.label, item.enabled && !item.separator, item.separator,
                    ActionOfMenuEvent(item.id, "clicked")});
  }
  return rows;
}

// Tries each row once, ending on `from` itself, so a sole enabled row is found again.
int NextEnabledRow(const std::vector<MenuRow>& rows, int from, int step) {
  const int count = static_cast<int>(rows.size());
  if (count == 0) return -1;
  int at = from;
  if (at < 0 || at >= count) at = step > 0 ? -1 : count;
  for (int i = 0; i < count; ++i) {
    // Adding count keeps the remainder from going negative: up from row 0 of 4 gives 3.
    at = ((at + step) % count + count) % count;
    if (rows[static_cast<std::size_t>(at)].enabled) return at;
  }
  return -1;
}

MenuLayout LayOutMenu(const std::vector<MenuRow>& rows, int textHeight, int separatorHeight, int margin) {
  MenuLayout layout;
  int y = margin;
  for (const MenuRow& row : rows) {
    // Heights 20 and 9 with margin 4 put text, separator, text at 4, 24 and 33, 57 in all.
    layout.tops.push_back(y);
    y += row.separator ? separatorHeight : textHeight;
  }
  layout.height = y + margin;
  return layout;
}

int RowAt(const std::vector<MenuRow>& rows, const MenuLayout& layout, int textHeight, int separatorHeight, int y) {
  for (std::size_t i = 0; i < rows.size() && i < layout.tops.size(); ++i) {
    const int bottom = layout.tops[i] + (rows[i].separator ? separatorHeight : textHeight);
    if (y >= layout.tops[i] && y < bottom) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace quillomere::linux_shell
