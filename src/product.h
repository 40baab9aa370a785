#pragma once

// Names the program shows. The version message carries its own fixed text;
// the file version of the executables (QUILLOMERE_FILE_VERSION, version.h)
// is a separate number.

namespace quillomere {

inline constexpr char kProductName[] = "Quillomere";
// The version message: the box, the notification, --version.
inline constexpr char kVersionMessage[] = "Quillomere Version 0.13";

}  // namespace quillomere
