#pragma once

#include <windows.h>

// Form1: the program's one window. It is never shown; it owns the tray icon,
// the one-second timer Timer1 and the popup menu, and every event of the
// program arrives at its window procedure.
//
// Other programs find it by its class and caption, for example to end it:
//   PostMessageW(FindWindowW(L"QuillomereForm1", L"Form1"), WM_CLOSE, 0, 0);
// Any close restores the default pointer and removes the tray icon.

namespace quillomere::tray {

inline constexpr wchar_t kForm1ClassName[] = L"QuillomereForm1";
inline constexpr wchar_t kForm1Caption[] = L"Form1";

// Registers the class and creates the hidden window, which adds the tray
// icon and starts the timer. Null when the window cannot be created.
HWND CreateForm1(HINSTANCE instance);

}  // namespace quillomere::tray
