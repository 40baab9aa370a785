#pragma once

#include <array>

// The names a cursor theme gives the normal arrow. XFixesChangeCursorByName
// reaches every cursor in the server that carries one of them.

namespace quillomere::linux_shell {

inline constexpr std::array<const char*, 5> kArrowNames = {"left_ptr", "default", "arrow", "top_left_arrow",
                                                           "left_arrow"};

}  // namespace quillomere::linux_shell
