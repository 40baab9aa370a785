/*
 * Builds paths in a fixed buffer and swaps the file name at the end of one. Every change of
 * length_ is followed by a NUL written at that index, so c_str() is terminated after each call.
 * ReplaceFileName checks the name before it touches the path, then cuts and appends.
 */
#include "tray/module_path.h"

#include <algorithm>

namespace quillomere::tray {

namespace {

bool IsNameCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
         c == '-' || c == '_';
}

}  // namespace

bool FilePath::Append(std::wstring_view text) {
  // Subtracting cannot wrap, because length_ never exceeds kMaxLength.
  if (text.size() > kMaxLength - length_) return false;
  std::copy(text.begin(), text.end(), chars_.begin() + length_);
  length_ += text.size();
  chars_[length_] = L'\0';
  return true;
}

bool FilePath::AppendAscii(std::string_view text) {
  if (text.size() > kMaxLength - length_) return false;
  // Plain ASCII: each byte is its own character.
  std::transform(text.begin(), text.end(), chars_.begin() + length_,
                 [](char c) { return static_cast<wchar_t>(c); });
  length_ += text.size();
  chars_[length_] = L'\0';
  return true;
}

void FilePath::Truncate(std::size_t length) {
  if (length < length_) SetWrittenLength(length);
}

void FilePath::SetWrittenLength(std::size_t length) {
  length_ = std::min(length, kMaxLength);
  chars_[length_] = L'\0';
}

bool IsBareFileName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  return std::all_of(name.begin(), name.end(), IsNameCharacter);
}

bool ReplaceFileName(FilePath& modulePath, std::string_view bareName) {
  const std::size_t lastSeparator = modulePath.view().find_last_of(L"\\/");
  const bool replaced = IsBareFileName(bareName) && lastSeparator != std::wstring_view::npos;
  // The separator stays: in C:\Apps\a.exe it is at index 7, so 8 characters are kept and the bare
  // name follows them.
  if (replaced) modulePath.Truncate(lastSeparator + 1);
  if (replaced && modulePath.AppendAscii(bareName)) return true;
  modulePath.Truncate(0);
  return false;
}

}  // namespace quillomere::tray
