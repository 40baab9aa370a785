#pragma once

#include <X11/Xlib.h>

#include <array>

// The names a cursor theme gives the normal arrow. XFixesChangeCursorByName
// reaches every cursor in the server that carries one of them.

namespace quillomere::linux_shell {

inline constexpr std::array<const char*, 5> kArrowNames = {"left_ptr", "default", "arrow", "top_left_arrow",
                                                           "left_arrow"};

// Whether a cursor's name atom is one of them; None is not.
bool IsArrowName(Display* display, Atom name);

}  // namespace quillomere::linux_shell
