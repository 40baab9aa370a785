/*
 * Tells a Wayland session from two environment values, either of which is enough; an empty
 * waylandDisplay counts as unset.
 */
#include "linux/desktop/session_kind.h"

#include <string_view>

namespace quillomere::linux_shell {

bool IsWaylandSession(const char* waylandDisplay, const char* sessionType) {
  return (waylandDisplay != nullptr && *waylandDisplay != '\0') ||
         (sessionType != nullptr && std::string_view(sessionType) == "wayland");
}

}  // namespace quillomere::linux_shell
