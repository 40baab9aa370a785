#pragma once

#include "version.h"

// Names and versions the program shows. The version message carries its own
// fixed text; the file version of the executable is a separate number.

namespace quillomere {

inline constexpr char kProductName[] = "Quillomere";
inline constexpr char kVersionText[] = "Quillomere Version 0.13";
inline constexpr char kFileVersion[] = QUILLOMERE_VERSION_TEXT;

}  // namespace quillomere
