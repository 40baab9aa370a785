// quillomere-shortcut-info: what a shortcut (.lnk) starts, read through the
// shell's own IShellLinkW as Explorer reads it at sign-in.
//
//   quillomere-shortcut-info FILE.lnk
//
// prints three lines, UTF-8: the target, the working directory and the
// arguments (empty lines for what the shortcut leaves out). Exit status 1
// when the file cannot be read as a shortcut, 2 on a wrong command line.

#include <windows.h>
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

struct LocalFreeDeleter {
  void operator()(wchar_t** p) const { ::LocalFree(p); }
};

template <typename T>
struct ReleaseDeleter {
  void operator()(T* p) const { p->Release(); }
};
template <typename T>
using ComPtr = std::unique_ptr<T, ReleaseDeleter<T>>;

class ComApartment {
 public:
  ComApartment() : ok_(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
  ~ComApartment() {
    if (ok_) ::CoUninitialize();
  }
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;
  bool ok() const { return ok_; }

 private:
  bool ok_;
};

std::string ToUtf8(const wchar_t* text) {
  const int length = ::WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (length <= 1) return {};
  std::string bytes(static_cast<std::size_t>(length), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text, -1, bytes.data(), length, nullptr, nullptr);
  bytes.resize(static_cast<std::size_t>(length - 1));
  return bytes;
}

int Fail(const char* what, HRESULT result) {
  std::fprintf(stderr, "quillomere-shortcut-info: %s (0x%08lx)\n", what, static_cast<unsigned long>(result));
  return 1;
}

}  // namespace

int main() {
  int argc = 0;
  const std::unique_ptr<wchar_t*, LocalFreeDeleter> argv(::CommandLineToArgvW(::GetCommandLineW(), &argc));
  if (!argv || argc != 2) {
    std::fprintf(stderr, "usage: quillomere-shortcut-info FILE.lnk\n");
    return 2;
  }

  const ComApartment apartment;
  if (!apartment.ok()) return Fail("COM did not start", E_FAIL);

  IShellLinkW* rawLink = nullptr;
  HRESULT result = ::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                      reinterpret_cast<void**>(&rawLink));
  if (FAILED(result)) return Fail("no shell link object", result);
  const ComPtr<IShellLinkW> link(rawLink);

  IPersistFile* rawFile = nullptr;
  result = link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&rawFile));
  if (FAILED(result)) return Fail("no IPersistFile", result);
  const ComPtr<IPersistFile> file(rawFile);

  result = file->Load(argv.get()[1], STGM_READ);
  if (FAILED(result)) return Fail("cannot read the shortcut", result);

  // Longer than any path a shortcut stores.
  constexpr int kSize = 32768;
  std::wstring target(kSize, L'\0');
  std::wstring folder(kSize, L'\0');
  std::wstring arguments(kSize, L'\0');
  // The stored path as it is, not one the shell went looking for.
  result = link->GetPath(target.data(), kSize, nullptr, SLGP_RAWPATH);
  if (FAILED(result)) return Fail("no target", result);
  result = link->GetWorkingDirectory(folder.data(), kSize);
  if (FAILED(result)) return Fail("no working directory", result);
  result = link->GetArguments(arguments.data(), kSize);
  if (FAILED(result)) return Fail("no arguments", result);

  std::printf("%s\n%s\n%s\n", ToUtf8(target.c_str()).c_str(), ToUtf8(folder.c_str()).c_str(),
              ToUtf8(arguments.c_str()).c_str());
  return 0;
}
