#pragma once

#include <string_view>

// The Xcursor file of a cursor named in the band table: the Windows file's
// name without ".cur" (moon18.cur -> moon18). The generator writes the files
// under these names and the program reads them back by the same rule.

namespace quillomere {

constexpr std::string_view XcursorName(std::string_view cursorFile) {
  constexpr std::string_view kSuffix = ".cur";
  if (cursorFile.size() > kSuffix.size() && cursorFile.substr(cursorFile.size() - kSuffix.size()) == kSuffix) {
    cursorFile.remove_suffix(kSuffix.size());
  }
  return cursorFile;
}

}  // namespace quillomere
