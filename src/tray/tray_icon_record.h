#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// The record handed to Shell_NotifyIconA: the shell's ANSI icon data of the
// first version, but with a 65-byte tip, so 89 bytes rather than 88. The
// shell reads the first 88 bytes it knows, a tip field of 64: the text ends
// with its NUL inside those (at most 63 bytes), and the last byte is always
// zero too, for a shell that reads on.
// Handles are kept as their 32-bit values: the program is a 32-bit process and
// the layout must not depend on what <windows.h> thinks a handle is.

namespace quillomere::tray {

inline constexpr std::uint32_t kTrayIconRecordSize = 89;
inline constexpr std::uint32_t kTrayIconId = 1;
inline constexpr std::uint32_t kTrayIconFlags = 7;          // NIF_MESSAGE | NIF_ICON | NIF_TIP
inline constexpr std::uint32_t kTrayCallbackMessage = 512;  // WM_MOUSEMOVE
inline constexpr std::size_t kTrayTipSize = 65;
inline constexpr std::size_t kTrayTipFieldSize = 64;  // the shell's szTip[64], NUL included

#pragma pack(push, 1)
struct TrayIconRecord {
  std::uint32_t cbSize;
  std::uint32_t hWnd;
  std::uint32_t uID;
  std::uint32_t uFlags;
  std::uint32_t uCallbackMessage;
  std::uint32_t hIcon;
  char szTip[kTrayTipSize];
};
#pragma pack(pop)

static_assert(sizeof(TrayIconRecord) == kTrayIconRecordSize, "89 bytes, no gaps");
static_assert(offsetof(TrayIconRecord, cbSize) == 0);
static_assert(offsetof(TrayIconRecord, hWnd) == 4);
static_assert(offsetof(TrayIconRecord, uID) == 8);
static_assert(offsetof(TrayIconRecord, uFlags) == 12);
static_assert(offsetof(TrayIconRecord, uCallbackMessage) == 16);
static_assert(offsetof(TrayIconRecord, hIcon) == 20);
static_assert(offsetof(TrayIconRecord, szTip) == 24);

// The record for the icon of the given window: identifier 1, message, icon
// and tip, WM_MOUSEMOVE as the callback. The tip is the ANSI text as bytes;
// what does not fit the field before its terminating NUL is cut off.
TrayIconRecord MakeTrayIconRecord(std::uint32_t window, std::uint32_t icon, std::string_view ansiTip);

}  // namespace quillomere::tray
