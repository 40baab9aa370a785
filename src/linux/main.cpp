// quillomere: the Moon's phase as the mouse pointer, for Linux desktops.

#include <iostream>
#include <string_view>

#include "linux/dbus/quit_over_bus.h"
#include "linux/desktop/autostart_entry.h"
#include "linux/linux_shell.h"
#include "linux/x11/display_claim.h"
#include "linux/x11/x11_handles.h"
#include "product.h"

namespace {

// Goes to standard error with status 2 after a wrong call, but to standard output with status 0
// for --help.
constexpr char kUsage[] =
    "usage: quillomere [--theme | --no-theme | --autostart | --quit | --remove-themes | --restore-theme |\n"
    "                   --help | --version]\n"
    "\n"
    "  (none)           shows the Moon's phase as the pointer, with an icon in the tray, until 終了\n"
    "  --theme          also makes the desktop's cursor theme follow the Moon (on by default on\n"
    "                   Wayland), for the programs whose cursors have no name; on X11 with no\n"
    "                   settings daemon, through XSETTINGS of its own\n"
    "  --no-theme       never touches the desktop's cursor theme, on Wayland either\n"
    "  --autostart      starts it with the desktop from now on (writes autostart/quillomere.desktop\n"
    "                   under $XDG_CONFIG_HOME, or ~/.config when that is not set)\n"
    "  --quit           ends the copy running on this display (or, without one, in this session)\n"
    "                   and waits until the pointer is back\n"
    "  --remove-themes  puts your cursor theme back if the desktop still names one of the Moon's,\n"
    "                   then removes the Moon's cursor themes (only folders the program made)\n"
    "  --restore-theme  puts back the cursor setting a copy that was killed left saved\n"
    "  --help           shows this text\n"
    "  --version        shows the version\n";

// Through the display where there is one, else through the session bus.
int QuitRunningCopy() {
  using namespace quillomere::linux_shell;
  // XOpenDisplay(nullptr) takes the display named by DISPLAY and gives null when it cannot
  // connect; the session bus is then the only way to ask.
  if (const UniqueDisplay display(XOpenDisplay(nullptr)); display) {
    const DisplayQuit asked = AskRunningCopyToQuit(display.get());
    // Only kNoneRunning goes on to the bus. A copy that was found on the display but did not end
    // gives 1 here, without a second attempt over the bus.
    if (asked != DisplayQuit::kNoneRunning) return asked == DisplayQuit::kEnded ? 0 : 1;
  }
  const BusQuit asked = AskRunningCopyToQuitOverBus();
  // Only this case is reported here; each result other than kEnded still returns 1, so a script
  // can rely on the status alone.
  if (asked == BusQuit::kNoneRunning) std::cerr << "quillomere: no copy runs on this display or in this session\n";
  return asked == BusQuit::kEnded ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  namespace shell = quillomere::linux_shell;
  // argv[1] is read only when argc is 2: with no argument it is null, and a string_view must not
  // be built from null.
  const std::string_view option = argc == 2 ? argv[1] : "";
  if (argc > 2) {
    std::cerr << kUsage;
    return 2;
  }
  // Decided by argc and not by the option's text, so that an empty argument (quillomere "") ends
  // at the usage text with status 2 and does not start the shell.
  if (argc == 1) return shell::RunShell(shell::ThemeRequest::kDefault);
  if (option == "--theme") return shell::RunShell(shell::ThemeRequest::kOn);
  if (option == "--no-theme") return shell::RunShell(shell::ThemeRequest::kOff);
  if (option == "--autostart") return shell::WriteAutostartEntry();
  if (option == "--remove-themes") return shell::RemoveThemes();
  if (option == "--restore-theme") return shell::RestoreSavedThemeNow();
  if (option == "--quit") return QuitRunningCopy();
  if (option == "--help") {
    std::cout << kUsage;
    return 0;
  }
  if (option == "--version") {
    std::cout << quillomere::kVersionMessage << '\n';
    return 0;
  }
  // Reached by an unknown option. Options match whole and in exact case, so --Theme ends here too.
  std::cerr << kUsage;
  return 2;
}
