#pragma once

// Names the program shows. The version message and the file version are
// both written in version.h.

#include "version.h"

namespace quillomere {

inline constexpr char kProductName[] = "Quillomere";
// The version message: the box, the notification, --version.
inline constexpr char kVersionMessage[] = QUILLOMERE_VERSION_MESSAGE;

}  // namespace quillomere
