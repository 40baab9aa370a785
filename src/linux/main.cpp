// quillomere: the Moon's phase as the mouse pointer, for Linux desktops.
//
//   quillomere              runs in the tray until 終了
//   quillomere --autostart  starts it with the desktop from now on (writes
//                           ~/.config/autostart/quillomere.desktop)

#include <iostream>
#include <string_view>

#include "linux/desktop/autostart_entry.h"
#include "linux/linux_shell.h"

int main(int argc, char** argv) {
  if (argc == 2 && std::string_view(argv[1]) == "--autostart") return quillomere::linux_shell::WriteAutostartEntry();
  if (argc != 1) {
    std::cerr << "usage: quillomere [--autostart]\n";
    return 2;
  }
  return quillomere::linux_shell::RunShell();
}
