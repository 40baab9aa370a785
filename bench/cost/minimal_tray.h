#pragma once

// The yardstick of the cost measurement: a tray icon and a one-second timer
// that does nothing, and nothing else. Other programs find its window by
// this class and caption.

namespace quillomere::bench {

inline constexpr wchar_t kMinimalTrayClassName[] = L"QuillomereMinimalTray";
inline constexpr wchar_t kMinimalTrayCaption[] = L"MinimalTray";

}  // namespace quillomere::bench
