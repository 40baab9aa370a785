#pragma once

// X errors come back asynchronously and Xlib's default handler ends the
// program on the first one: a settings window that vanished between two
// requests must not take the pointer down with it. Each kind of error is
// logged once; the loss of the display calls the program's last words.

namespace quillomere::linux_shell {

using DisplayLostHook = void (*)();

// Logs X errors instead of exiting. When the connection to the server is
// lost, calls `onLost` (may be null) and ends the process with status 0.
void InstallX11ErrorLog(DisplayLostHook onLost = nullptr);

}  // namespace quillomere::linux_shell
