#include "tray/win32_cursor_system.h"

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <utility>

#include "tray/cursor_file_image.h"
#include "tray/process_helpers.h"
#include "tray/win32_handles.h"

namespace quillomere::tray {

namespace {

constexpr DWORD kLargestCursorFile = 4 * 1024 * 1024;  // ours are far smaller

// "cannot load moon18.cur (error 2)", in a buffer of its own: the failure
// log copies it.
struct Failure {
  Failure(const char* what, std::string_view bareName) {
    std::snprintf(text, sizeof text, "%s %.*s (error %lu)", what, static_cast<int>(bareName.size()), bareName.data(),
                  static_cast<unsigned long>(::GetLastError()));
  }
  char text[128];
};

// Bytes on the process heap, freed with their owner; no exceptions, a null
// pointer when there is no memory.
class HeapBytes {
 public:
  explicit HeapBytes(std::size_t size)
      : data_(static_cast<std::uint8_t*>(::HeapAlloc(::GetProcessHeap(), 0, size))), size_(data_ ? size : 0) {}
  ~HeapBytes() {
    if (data_ != nullptr) ::HeapFree(::GetProcessHeap(), 0, data_);
  }
  HeapBytes(HeapBytes&& other) noexcept : data_(other.data_), size_(other.size_) {
    other.data_ = nullptr;
    other.size_ = 0;
  }
  HeapBytes(const HeapBytes&) = delete;
  HeapBytes& operator=(const HeapBytes&) = delete;
  HeapBytes& operator=(HeapBytes&&) = delete;

  std::uint8_t* data() const { return data_; }
  std::size_t size() const { return size_; }

 private:
  std::uint8_t* data_;
  std::size_t size_;
};

// The whole file through the \\?\ form of its path, which takes paths of any
// length where the plain form stops at MAX_PATH.
std::optional<HeapBytes> ReadWholeFile(const FilePath& path) {
  FilePath longPath;
  const std::wstring_view plain = path.view();
  const bool unc = plain.size() > 2 && plain[0] == L'\\' && plain[1] == L'\\';
  const std::wstring_view rest(plain.data() + (unc ? 2 : 0), plain.size() - (unc ? 2 : 0));
  if (!longPath.Append(unc ? L"\\\\?\\UNC\\" : L"\\\\?\\") || !longPath.Append(rest)) {
    return std::nullopt;
  }
  const HANDLE opened = ::CreateFileW(longPath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
  if (opened == INVALID_HANDLE_VALUE) return std::nullopt;
  const UniqueKernelHandle file(opened);
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(file.get(), &size) || size.QuadPart <= 0 || size.QuadPart > kLargestCursorFile) {
    return std::nullopt;
  }
  std::optional<HeapBytes> bytes(std::in_place, static_cast<std::size_t>(size.QuadPart));
  DWORD read = 0;
  if (bytes->data() == nullptr ||
      !::ReadFile(file.get(), bytes->data(), static_cast<DWORD>(bytes->size()), &read, nullptr) ||
      read != bytes->size()) {
    return std::nullopt;
  }
  return bytes;
}

}  // namespace

CursorHandle Win32CursorSystem::LoadCursorFile(std::string_view bareName) {
  // The executable's folder is asked for at each load, a few times a day:
  // kept in the window's state, a buffer of the longest path would sit in
  // the executable's data, 64 KiB of zeros.
  FilePath path = ExecutablePath();
  if (!ReplaceFileName(path, bareName)) {
    failures_.Report(Failure("no path beside the executable for", bareName).text);
    return nullptr;
  }
  if (path.view().size() >= MAX_PATH) return LoadFromLongPath(path, bareName);
  // LR_DEFAULTSIZE picks the image of the size the system draws its pointer
  // at (SM_CXCURSOR) from the multi-size file; after a change of scaling the
  // size for the new scaling is asked for.
  const UINT flags = LR_LOADFROMFILE | (pointerSize_ == 0 ? LR_DEFAULTSIZE : 0);
  CursorHandle cursor = ::LoadImageW(nullptr, path.c_str(), IMAGE_CURSOR, pointerSize_, pointerSize_, flags);
  if (cursor == nullptr) failures_.Report(Failure("cannot load", bareName).text);
  return cursor;
}

CursorHandle Win32CursorSystem::LoadFromLongPath(const FilePath& path, std::string_view bareName) {
  const std::optional<HeapBytes> file = ReadWholeFile(path);
  if (!file) {
    failures_.Report(Failure("cannot read", bareName).text);
    return nullptr;
  }
  const int size = pointerSize_ != 0 ? pointerSize_ : ::GetSystemMetrics(SM_CXCURSOR);
  const std::optional<CursorFileImage> image = ChooseCursorImage(file->data(), file->size(), size);
  if (!image) {
    failures_.Report(Failure("not a cursor file:", bareName).text);
    return nullptr;
  }
  const HeapBytes bits(kHotspotBytes + image->size);
  if (bits.data() == nullptr) return nullptr;
  WriteCursorResourceBits(file->data(), *image, bits.data());
  constexpr DWORD kIconFormatVersion = 0x00030000;
  CursorHandle cursor = ::CreateIconFromResourceEx(bits.data(), static_cast<DWORD>(bits.size()), FALSE,
                                                   kIconFormatVersion, size, size, LR_DEFAULTCOLOR);
  if (cursor == nullptr) failures_.Report(Failure("cannot make a cursor of", bareName).text);
  return cursor;
}

bool Win32CursorSystem::SetSystemArrow(CursorHandle cursor) {
  if (::SetSystemCursor(static_cast<HCURSOR>(cursor), OCR_NORMAL) != FALSE) return true;
  failures_.Report(Failure("SetSystemCursor refused", "a cursor").text);
  return false;
}

void Win32CursorSystem::DestroyCursor(CursorHandle cursor) {
  ::DestroyCursor(static_cast<HCURSOR>(cursor));
}

bool Win32CursorSystem::ReloadCursorScheme() {
  // Tells the other programs too: their cached pointers are stale. Wine does
  // not implement it and says so; the caller then installs default.cur.
  if (::SystemParametersInfoW(SPI_SETCURSORS, 0, nullptr, SPIF_SENDCHANGE) != FALSE) return true;
  failures_.Report(Failure("cannot reload", "the user's cursor scheme").text);
  return false;
}

}  // namespace quillomere::tray
