#pragma once

#include <string>
#include <string_view>

// Where the program's own files are: beside the executable, never in the
// current directory, which a shortcut or the Startup folder sets to anything.

namespace quillomere::tray {

// A bare file name of the program's own: letters, digits, '.', '-' and '_',
// not "." or "..". Nothing that could name another folder or drive.
bool IsBareFileName(std::string_view name);

// The file of that bare name in the folder of the executable whose full path
// is modulePath: C:\Apps\Quillomere\quillomere.exe and moon18.cur give
// C:\Apps\Quillomere\moon18.cur. Empty when the name is not bare or the module
// path has no folder: the caller then loads nothing rather than fall back to
// the current directory.
std::wstring PathBesideModule(std::wstring_view modulePath, std::string_view bareName);

}  // namespace quillomere::tray
