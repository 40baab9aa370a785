#include "tray/module_path.h"

#include <gtest/gtest.h>

#include <string>

namespace quillomere::tray {
namespace {

struct PathCase {
  const wchar_t* modulePath;
  const char* bareName;
  const wchar_t* expected;  // empty: nothing may be loaded
};

TEST(PathBesideModule, JoinsBareNamesToTheExecutablesFolderOnly) {
  const PathCase cases[] = {
      {L"C:\\Apps\\Quillomere\\quillomere.exe", "moon18.cur", L"C:\\Apps\\Quillomere\\moon18.cur"},
      {L"C:\\quillomere.exe", "default.cur", L"C:\\default.cur"},
      // Any characters in the folder pass through untouched.
      {L"D:\\月の フォルダ\\quillomere.exe", "moon1.cur", L"D:\\月の フォルダ\\moon1.cur"},
      {L"\\\\?\\C:\\very long\\quillomere.exe", "moon2.cur", L"\\\\?\\C:\\very long\\moon2.cur"},
      {L"\\\\server\\share\\q.exe", "moon3.cur", L"\\\\server\\share\\moon3.cur"},
      {L"Z:/work/bin/quillomere.exe", "moon4.cur", L"Z:/work/bin/moon4.cur"},
      // No folder: never fall back to the current directory.
      {L"quillomere.exe", "moon18.cur", L""},
      {L"", "moon18.cur", L""},
      // Names that would leave the folder or name another one.
      {L"C:\\App\\q.exe", "..\\moon18.cur", L""},
      {L"C:\\App\\q.exe", "sub/moon18.cur", L""},
      {L"C:\\App\\q.exe", "C:moon18.cur", L""},
      {L"C:\\App\\q.exe", "..", L""},
      {L"C:\\App\\q.exe", ".", L""},
      {L"C:\\App\\q.exe", "", L""},
      {L"C:\\App\\q.exe", "moon 18.cur", L""},
  };
  for (const PathCase& c : cases) {
    SCOPED_TRACE(c.bareName);
    EXPECT_EQ(PathBesideModule(c.modulePath, c.bareName), std::wstring(c.expected));
  }
}

}  // namespace
}  // namespace quillomere::tray
