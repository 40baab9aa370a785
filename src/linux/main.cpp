// quillomere: the Moon's phase as the mouse pointer, for Linux desktops.

#include <iostream>
#include <string_view>

#include "linux/desktop/autostart_entry.h"
#include "linux/linux_shell.h"
#include "linux/x11/display_claim.h"
#include "linux/x11/x11_handles.h"
#include "product.h"

namespace {

constexpr char kUsage[] =
    "usage: quillomere [--autostart | --quit | --help | --version]\n"
    "\n"
    "  (none)       shows the Moon's phase as the pointer, with an icon in the tray, until 終了\n"
    "  --autostart  starts it with the desktop from now on (writes autostart/quillomere.desktop\n"
    "               under $XDG_CONFIG_HOME, or ~/.config when that is not set)\n"
    "  --quit       ends the copy running on this display and waits until the pointer is back\n"
    "  --help       shows this text\n"
    "  --version    shows the version\n";

int QuitRunningCopy() {
  const quillomere::linux_shell::UniqueDisplay display(XOpenDisplay(nullptr));
  if (!display) {
    std::cerr << "quillomere: cannot open the X display to find the running copy\n";
    return 1;
  }
  return quillomere::linux_shell::AskRunningCopyToQuit(display.get());
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view option = argc == 2 ? argv[1] : "";
  if (argc == 1) return quillomere::linux_shell::RunShell();
  if (option == "--autostart") return quillomere::linux_shell::WriteAutostartEntry();
  if (option == "--quit") return QuitRunningCopy();
  if (option == "--help") {
    std::cout << kUsage;
    return 0;
  }
  if (option == "--version") {
    std::cout << quillomere::kVersionMessage << '\n';
    return 0;
  }
  std::cerr << kUsage;
  return 2;
}
