#include "tray/module_path.h"

#include <algorithm>

namespace quillomere::tray {

namespace {

bool IsNameCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
         c == '-' || c == '_';
}

}  // namespace

bool IsBareFileName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  return std::all_of(name.begin(), name.end(), IsNameCharacter);
}

std::wstring PathBesideModule(std::wstring_view modulePath, std::string_view bareName) {
  if (!IsBareFileName(bareName)) return {};
  const std::size_t lastSeparator = modulePath.find_last_of(L"\\/");
  if (lastSeparator == std::wstring_view::npos) return {};

  std::wstring path(modulePath.substr(0, lastSeparator + 1));
  // The name is plain ASCII (checked above), so each byte is its own character.
  for (const char c : bareName) path.push_back(static_cast<wchar_t>(c));
  return path;
}

}  // namespace quillomere::tray
