#pragma once

// `quillomere --quit` where there is no X display to ask (a Wayland session
// without XWayland): the running copy of this session is asked through its
// own menu on the session bus, as if 終了 were chosen, and the call waits
// until its bus name is gone.

namespace quillomere::linux_shell {

enum class BusQuit { kEnded, kNoneRunning, kFailed };

BusQuit AskRunningCopyToQuitOverBus();

}  // namespace quillomere::linux_shell
