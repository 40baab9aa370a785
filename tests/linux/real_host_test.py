"""The tray icon in a real tray host (status-notifier-watcher and
gtk-sni-tray-standalone, whose menus are libdbusmenu's): the icon shows,
a click opens the menu, a screenshot of it is kept, and 終了 chosen there
ends the program. The screenshot goes to $QUILLOMERE_ARTIFACTS/tray-menu.png.
"""
import os
import subprocess
import time
import unittest

import dbus

from e2e_session import PROBE, Session, wait_until

ICON_AT = (16, 16)  # the first icon of a 32 px bar at the top left
MENU_AREA = (0, 34, 200, 110)  # x0, y0, x1, y1 below the bar
END_ROW_Y = 98  # 終了, the third row of the menu (below the two phase lines) as this host draws it



class RealTrayHost(Session):
    def screen(self):
        path = os.path.join(self.dir, "screen.ppm")
        self.assertEqual(self.probe("screenshot", path).returncode, 0)
        with open(path, "rb") as f:
            magic, size, _, pixels = f.read().split(b"\n", 3)
        width, height = map(int, size.split())
        return width, pixels

    def lit_pixels(self, area):
        width, pixels = self.screen()
        x0, y0, x1, y1 = area
        return sum(1 for y in range(y0, y1) for x in range(x0, x1)
                   if pixels[(y * width + x) * 3: (y * width + x) * 3 + 3] != b"\0\0\0")

    def watcher(self, name):
        bus = dbus.SessionBus()
        try:
            props = dbus.Interface(bus.get_object("org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher"),
                                   dbus.PROPERTIES_IFACE)
            return props.Get("org.kde.StatusNotifierWatcher", name)
        except dbus.DBusException:
            return None

    def test_the_menu_opens_in_a_real_host_and_its_end_ends_the_program(self):
        quiet = dict(stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.spawn(["status-notifier-watcher"], **quiet)
        self.spawn(["gtk-sni-tray-standalone", "--top", "--size", "32"], **quiet)
        self.assertTrue(wait_until(lambda: self.watcher("IsStatusNotifierHostRegistered")), "no tray host")
        end_row = {"end row": (40, END_ROW_Y)}
        before = self.pictures(end_row)
        # In Japanese, as the picture in the README shows it.
        program = self.start_program(env=dict(self.env, LANG="ja_JP.UTF-8"))
        self.assertTrue(wait_until(lambda: self.watcher("RegisteredStatusNotifierItems")), "not registered")
        self.assertTrue(wait_until(lambda: self.lit_pixels((0, 0, 32, 32)) > 50), "no icon drawn")

        self.probe("warp", *ICON_AT)
        subprocess.run(["xdotool", "click", "1"], env=self.env, check=True)
        self.assertTrue(wait_until(lambda: self.lit_pixels(MENU_AREA) > 1000), "the menu did not open")
        # Over 終了, so that the picture shows the Moon pointer on the menu.
        self.probe("warp", 40, END_ROW_Y)
        time.sleep(0.3)  # the menu's fade-in and the highlight
        artifacts = os.environ.get("QUILLOMERE_ARTIFACTS", self.dir)
        os.makedirs(artifacts, exist_ok=True)
        shot = os.path.join(self.dir, "menu.ppm")
        self.probe("screenshot", shot)
        subprocess.run(["convert", shot, "-crop", "320x160+0+0", os.path.join(artifacts, "tray-menu.png")],
                       check=True)

        subprocess.run(["xdotool", "click", "1"], env=self.env, check=True)
        status, err = self.end_program(program)
        self.assertEqual(status, 0, err)
        self.assert_as_before(end_row, before, "the pointer as before where the menu was")


if __name__ == "__main__":
    unittest.main()
