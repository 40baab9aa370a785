#pragma once

// The program's name on the session bus: the running copy owns it, a second
// copy in the session finds it taken, `--quit` asks its owner to end.

namespace quillomere::linux_shell {

inline constexpr char kBusName[] = "org.quillomere.Quillomere";

}  // namespace quillomere::linux_shell
