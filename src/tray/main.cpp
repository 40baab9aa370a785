// quillomere.exe: the Moon's phase as the mouse pointer, from the tray.

#include <windows.h>

#include "tray/form1.h"
#include "tray/win32_handles.h"

namespace {

// One copy per sign-in session: the name lives in the session's namespace.
constexpr wchar_t kInstanceMutexName[] = L"Local\\Quillomere.SingleInstance";

bool AnotherInstanceRuns(const quillomere::tray::UniqueKernelHandle& mutex) {
  const DWORD error = ::GetLastError();
  // Access denied: a copy running under other rights holds the name.
  return mutex ? error == ERROR_ALREADY_EXISTS : error == ERROR_ACCESS_DENIED;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE /*previous*/, LPSTR /*commandLine*/, int /*show*/) {
  // Held until the process ends; the second copy leaves before any window or icon exists.
  const quillomere::tray::UniqueKernelHandle instanceMutex(::CreateMutexW(nullptr, FALSE, kInstanceMutexName));
  if (AnotherInstanceRuns(instanceMutex)) return 0;
  // Without the mutex a second copy cannot be told apart; run anyway, as
  // the only harm is a second icon.
  if (!instanceMutex) ::OutputDebugStringW(L"Quillomere: the single-instance mutex cannot be created\n");

  // Lives as long as the message loop; the window keeps a pointer to it.
  quillomere::tray::Form1 form1;
  if (form1.Create(instance) == nullptr) {
    ::OutputDebugStringW(L"Quillomere: the hidden window cannot be created\n");
    return 1;
  }

  MSG message{};
  while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
  return static_cast<int>(message.wParam);
}
