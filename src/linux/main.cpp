// quillomere: the Moon's phase as the mouse pointer, for Linux desktops.
//
//   quillomere                  runs in the tray until 終了
//   quillomere --theme          also makes the desktop's cursor theme follow
//                               the Moon (on by default on Wayland)
//   quillomere --no-theme       never touches the desktop's cursor theme
//   quillomere --remove-themes  removes the Moon's cursor themes from ~/.icons
//   quillomere --autostart      starts it with the desktop from now on (writes
//                               ~/.config/autostart/quillomere.desktop)

#include <iostream>
#include <string_view>

#include "linux/desktop/autostart_entry.h"
#include "linux/linux_shell.h"

namespace {

constexpr char kUsage[] = "usage: quillomere [--theme | --no-theme] | --remove-themes | --autostart\n";

}  // namespace

int main(int argc, char** argv) {
  namespace shell = quillomere::linux_shell;
  shell::ThemeRequest theme = shell::ThemeRequest::kDefault;
  if (argc == 2) {
    const std::string_view option = argv[1];
    if (option == "--autostart") return shell::WriteAutostartEntry();
    if (option == "--remove-themes") {
      shell::RemoveThemes();
      return 0;
    }
    if (option == "--theme") {
      theme = shell::ThemeRequest::kOn;
    } else if (option == "--no-theme") {
      theme = shell::ThemeRequest::kOff;
    } else {
      std::cerr << kUsage;
      return 2;
    }
  } else if (argc != 1) {
    std::cerr << kUsage;
    return 2;
  }
  return shell::RunShell(theme);
}
