#include "tray/tray_icon_record.h"

#include <algorithm>

namespace quillomere::tray {

TrayIconRecord MakeTrayIconRecord(std::uint32_t window, std::uint32_t icon, std::string_view ansiTip) {
  TrayIconRecord record{};
  record.cbSize = kTrayIconRecordSize;
  record.hWnd = window;
  record.uID = kTrayIconId;
  record.uFlags = kTrayIconFlags;
  record.uCallbackMessage = kTrayCallbackMessage;
  record.hIcon = icon;
  // Stops at an embedded NUL and keeps the field's last byte for the
  // terminator; the bytes after the text stay zero.
  const std::string_view text = ansiTip.substr(0, std::min(ansiTip.find('\0'), kTrayTipFieldSize - 1));
  std::copy(text.begin(), text.end(), record.szTip);
  return record;
}

}  // namespace quillomere::tray
