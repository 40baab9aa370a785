#pragma once

#include <windows.h>

#include <cstddef>
#include <string>
#include <string_view>

// UTF-8 <-> UTF-16 for the wide-character API. The program's texts are kept
// as UTF-8 in the sources; the window system wants UTF-16, so the Japanese
// shows whatever the system's ANSI code page is.

namespace quillomere::tray {

// The tray program's texts in UTF-16, in a buffer of a size fixed at build
// time: it keeps no text on the heap. A UTF-8 text never has fewer bytes
// than its UTF-16 form has units, so a capacity of the sum of the UTF-8
// sizes always holds them.
template <std::size_t Capacity>
class WideText {
 public:
  explicit WideText(std::string_view utf8) { Append(utf8); }

  // A part that does not fit whole is left out.
  WideText& Append(std::string_view utf8) {
    // With no room at all the call would only measure, not convert.
    const int room = static_cast<int>(Capacity - 1 - length_);
    if (utf8.empty() || room == 0) return *this;
    // Fails, writing who knows what, when the part does not fit; the NUL
    // below cuts that off again.
    const int added =
        ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), chars_ + length_, room);
    length_ += static_cast<std::size_t>(added);
    chars_[length_] = L'\0';
    return *this;
  }

  const wchar_t* c_str() const { return chars_; }

 private:
  wchar_t chars_[Capacity] = {};
  std::size_t length_ = 0;
};

// The same on the heap, for the test programs, which read texts of any length.
inline std::wstring FromUtf8(std::string_view text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int length = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), length);
  return wide;
}

inline std::string ToUtf8(std::wstring_view text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int length = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(length), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.data(), size, bytes.data(), length, nullptr, nullptr);
  return bytes;
}

}  // namespace quillomere::tray
