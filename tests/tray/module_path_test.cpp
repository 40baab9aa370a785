/*
 * Checks the joining of an executable's folder with a bare file name in a fixed-capacity path.
 * Path() builds the starting path, and ReplaceFileName edits it in place, returning whether the
 * result may be used. The two kinds of failure differ: a refused ReplaceFileName leaves the path
 * empty, while a refused Append or AppendAscii leaves the earlier text as it was.
 */
#include "tray/module_path.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace quillomere::tray {
namespace {

struct PathCase {
  const wchar_t* modulePath;
  const char* bareName;
  const wchar_t* expected;  // empty: nothing may be loaded
};

FilePath Path(std::wstring_view text) {
  FilePath path;
  EXPECT_TRUE(path.Append(text));
  return path;
}

TEST(ReplaceFileName, JoinsBareNamesToTheExecutablesFolderOnly) {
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
    FilePath path = Path(c.modulePath);
    // An empty expectation stands for two checks: the call returns false, and the old module path
    // is gone, so a caller that ignores the result holds no stale name.
    EXPECT_EQ(ReplaceFileName(path, c.bareName), *c.expected != L'\0');
    EXPECT_EQ(path.view(), std::wstring_view(c.expected));
  }
}

// The longest path that still fits, and one character more.
TEST(ReplaceFileName, GivesNothingRatherThanACutPath) {
  // The folder takes 3 + (kMaxLength - 14) + 1 = kMaxLength - 10 characters, so the ten of
  // "moon10.cur" fill the path exactly and the eleven of "moon10a.cur" are one too many.
  const std::wstring folder = L"C:\\" + std::wstring(FilePath::kMaxLength - 14, L'a') + L"\\";
  FilePath longest = Path(folder + L"q.exe");
  EXPECT_TRUE(ReplaceFileName(longest, "moon10.cur"));
  EXPECT_EQ(longest.view(), folder + L"moon10.cur");
  EXPECT_EQ(longest.view().size(), FilePath::kMaxLength);
  // The terminator sits past the last counted character, so the storage needs kMaxLength + 1
  // elements.
  EXPECT_EQ(longest.c_str()[FilePath::kMaxLength], L'\0');

  FilePath tooLong = Path(folder + L"q.exe");
  EXPECT_FALSE(ReplaceFileName(tooLong, "moon10a.cur"));
  EXPECT_TRUE(tooLong.empty());
  EXPECT_EQ(tooLong.c_str()[0], L'\0');
}

TEST(FilePath, AppendsWholeOrNotAtAll) {
  FilePath path;
  EXPECT_TRUE(path.Append(L"C:\\"));
  EXPECT_TRUE(path.AppendAscii("moon1.cur"));
  EXPECT_EQ(path.view(), L"C:\\moon1.cur");

  EXPECT_FALSE(path.Append(std::wstring(FilePath::kMaxLength, L'x')));
  EXPECT_FALSE(path.AppendAscii(std::string(FilePath::kMaxLength, 'x')));
  // Reading through c_str() stops at the first NUL, which shows that neither refused append moved
  // the terminator or wrote over it.
  EXPECT_EQ(std::wstring_view(path.c_str()), L"C:\\moon1.cur");
}

}  // namespace
}  // namespace quillomere::tray
