#pragma once
// Where the build put the generated files (set by tests/artwork/CMakeLists.txt).

#include <string>

namespace artwork_test {

inline std::string CursorPath(const std::string& name) {
  return std::string(QUILLOMERE_CURSOR_DIR) + "/" + name;
}
inline std::string IconPath() { return QUILLOMERE_ICON_PATH; }
inline std::string PreviewPath() { return QUILLOMERE_PREVIEW_PATH; }

// Pixels at or above half opacity are the picture; the AND mask must say so.
inline constexpr int kOpaqueFrom = 128;

}  // namespace artwork_test
