#pragma once

#include <array>
#include <cstddef>
#include <string_view>

// Where the program's own files are: beside the executable, never in the
// current directory, which a shortcut or the Startup folder sets to anything.

namespace quillomere::tray {

// A full path of up to 32767 characters (the longest Windows takes, with
// the \\?\ prefix) and its NUL, in place: the tray program keeps its paths
// off the heap, so that it needs no allocator that can throw. Only the
// characters written are touched: a path on the stack costs the pages it
// fills, not 64 KiB.
class FilePath {
 public:
  static constexpr std::size_t kMaxLength = 32767;

  FilePath() { chars_[0] = L'\0'; }

  bool empty() const { return length_ == 0; }
  std::wstring_view view() const { return {chars_.data(), length_}; }
  const wchar_t* c_str() const { return chars_.data(); }

  // Appends the text whole, or leaves the path as it was and returns false
  // when it does not fit.
  bool Append(std::wstring_view text);
  bool AppendAscii(std::string_view text);
  // Keeps the first `length` characters (all of them when there are fewer).
  void Truncate(std::size_t length);

  // For a system call that writes the path itself: the buffer and its size
  // (NUL included), then the length the call reports (at most kMaxLength).
  wchar_t* buffer() { return chars_.data(); }
  static constexpr std::size_t capacity() { return kMaxLength + 1; }
  void SetWrittenLength(std::size_t length);

 private:
  // Left unset beyond the NUL on purpose (see above).
  std::array<wchar_t, kMaxLength + 1> chars_;
  std::size_t length_ = 0;
};

// A bare file name of the program's own: letters, digits, '.', '-' and '_',
// not "." or "..". Nothing that could name another folder or drive.
bool IsBareFileName(std::string_view name);

// Turns the full path of the executable into that of the file of that bare
// name in its folder: C:\Apps\Quillomere\quillomere.exe and moon18.cur give
// C:\Apps\Quillomere\moon18.cur. When the name is not bare, the path has no
// folder or the result would be too long, the path is made empty and the
// result is false: the caller then loads nothing rather than fall back to
// the current directory.
bool ReplaceFileName(FilePath& modulePath, std::string_view bareName);

}  // namespace quillomere::tray
