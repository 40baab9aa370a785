"""The tray icon in real XEmbed trays (i3bar under i3, trayer, tint2's
vertical panel under openbox, which offers an ARGB visual), which show no
StatusNotifierItem: the icon docks, shows the tray picture, its tip on hover
and its menu on a right press, 終了 there ends the program, Escape and a
press outside close the menu and leave no grab, the keyboard's menu key
opens it when the icon has the focus; a tray that restarts gets
the icon again; a StatusNotifierWatcher that appears takes it over.
The i3bar picture goes to $QUILLOMERE_ARTIFACTS/xembed-tray.png.
"""
import os
import struct
import subprocess
import time
import unittest

from e2e_session import BIN, Session, expected_phase, wait_until
from tray_test import events_line

AWAY = (500, 300)  # no tray, no menu there
TRAYS = ("i3bar", "trayer", "tint2")


def tray_pictures():
    """The pictures of quillomere-tray.xcur: {size: [(a, r, g, b), ...]},
    straight alpha (the file keeps them premultiplied, as Xcursor does)."""
    with open(os.path.join(BIN, "quillomere-tray.xcur"), "rb") as f:
        data = f.read()
    magic, header, _, count = struct.unpack_from("<4sIII", data, 0)
    assert magic == b"Xcur"
    pictures = {}
    for i in range(count):
        kind, _, position = struct.unpack_from("<III", data, header + 12 * i)
        if kind != 0xFFFD0002:
            continue
        width, height = struct.unpack_from("<II", data, position + 16)
        words = struct.unpack_from("<%dI" % (width * height), data, position + 36)
        pixels = []
        for word in words:
            a = word >> 24
            straight = [0 if a == 0 else min(255, ((word >> s & 0xFF) * 255 + a // 2) // a) for s in (16, 8, 0)]
            pixels.append((a, *straight))
        pictures[width] = pixels
    return pictures


class XEmbedIcon(Session):
    def xdotool(self, *args):
        return subprocess.run(["xdotool", *map(str, args)], env=self.env, capture_output=True, text=True)

    def windows(self, classname):
        return self.xdotool("search", "--classname", "^%s$" % classname).stdout.split()

    def info(self, window):
        """xwininfo's fields of a window, and its parent."""
        out = subprocess.run(["xwininfo", "-children", "-id", window], env=self.env, capture_output=True,
                             text=True).stdout
        out += subprocess.run(["xwininfo", "-id", window], env=self.env, capture_output=True, text=True).stdout
        fields = {}
        for line in out.splitlines():
            key, _, value = line.strip().partition(":")
            if value:
                fields[key] = value.strip()
        return fields

    def root(self):
        out = subprocess.run(["xwininfo", "-root"], env=self.env, capture_output=True, text=True).stdout
        return int(out.split("Window id:")[1].split()[0], 16)

    def docked_icon(self):
        """The icon's window when the tray has taken it: reparented away from
        the root and viewable; else None."""
        for window in self.windows("quillomere"):
            fields = self.info(window)
            parent = fields.get("Parent window id", "0x0 ").split()[0]
            if int(parent, 16) not in (0, self.root()) and fields.get("Map State") == "IsViewable":
                return window, fields
        return None

    def start_tray(self, kind):
        if kind == "trayer":
            command, env = ["trayer", "--edge", "top", "--SetDockType", "false"], self.env
        elif kind == "tint2":
            # tint2 waits for a window manager; its tray names a 32-bit visual.
            self.window_manager = self.spawn(["openbox"], env=dict(self.env, HOME=self.dir),
                                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            config = os.path.join(self.dir, "tint2rc")
            with open(config, "w") as f:
                f.write("panel_items = S\npanel_position = center left vertical\npanel_size = 100% 30\n"
                        "systray_padding = 0 0 0\nsystray_icon_size = 0\n")
            command, env = ["tint2", "-c", config], dict(self.env, HOME=self.dir)
        else:
            config = os.path.join(self.dir, "i3")
            os.makedirs(config, exist_ok=True)
            with open(os.path.join(config, "config"), "w") as f:
                # The tray's icons as tall as the text: 27 px with this face, a
                # size the file lacks (trayer's 24 px it has);
                # without the first line i3 reads the file as an old one.
                f.write("# i3 config file (v4)\nfont pango:monospace 15\nbar {\n}\n")
            command, env = ["i3", "-c", os.path.join(config, "config")], dict(self.env, XDG_CONFIG_HOME=config)
        tray = self.spawn(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.assertTrue(wait_until(lambda: self.probe("owner", "_NET_SYSTEM_TRAY_S0").returncode == 0),
                        kind + " took no tray selection")
        return tray

    def screen(self):
        path = os.path.join(self.dir, "screen.ppm")
        self.assertEqual(self.probe("screenshot", path).returncode, 0)
        with open(path, "rb") as f:
            _, size, _, pixels = f.read().split(b"\n", 3)
        return int(size.split()[0]), pixels

    def assert_shows_the_tray_picture(self, fields):
        """Where the picture is opaque, the window shows its colours: exactly
        at a size the file has; at another, wherever the picture is even
        around the spot (scaling blends only at edges)."""
        self.probe("warp", *AWAY)
        x, y = int(fields["Absolute upper-left X"]), int(fields["Absolute upper-left Y"])
        width, height = int(fields["Width"]), int(fields["Height"])
        side = min(width, height)
        pictures = tray_pictures()
        source = min((s for s in pictures if s >= side), default=max(pictures))
        picture = pictures[source]
        screen_width, pixels = self.screen()
        x0, y0 = x + (width - side) // 2, y + (height - side) // 2
        checked = 0
        for py in range(side):
            for px in range(side):
                sx, sy = px * source // side, py * source // side
                around = [picture[min(source - 1, max(0, sy + dy)) * source + min(source - 1, max(0, sx + dx))]
                          for dy in (-1, 0, 1) for dx in (-1, 0, 1)]
                want = picture[sy * source + sx]
                if want[0] != 255 or (source != side and any(p != want for p in around)):
                    continue
                at = ((y0 + py) * screen_width + x0 + px) * 3
                got = tuple(pixels[at:at + 3])
                tolerance = 0 if source == side else 8
                self.assertTrue(all(abs(g - w) <= tolerance for g, w in zip(got, want[1:])),
                                "pixel %d,%d of the %d px icon: %s, not %s" % (px, py, side, got, want[1:]))
                checked += 1
        self.assertGreater(checked, side, "no opaque pixel to compare")

    def menu_open(self):
        return bool(self.windows("quillomere-menu"))

    def right_press_on(self, fields):
        x = int(fields["Absolute upper-left X"]) + int(fields["Width"]) // 2
        y = int(fields["Absolute upper-left Y"]) + int(fields["Height"]) // 2
        self.xdotool("mousemove", x, y)
        self.xdotool("click", "3")
        self.assertTrue(wait_until(self.menu_open, timeout=5), "no menu on a right press")

    def keep_picture(self, name, shot):
        artifacts = os.environ.get("QUILLOMERE_ARTIFACTS", self.dir)
        os.makedirs(artifacts, exist_ok=True)
        subprocess.run(["convert", *shot, "-bordercolor", "white", "-border", "2", "+append", os.path.join(artifacts, name)],
                       check=True)

    def crop(self, name, area):
        """The screen's `area` (width, height, x, y) as a picture."""
        path = os.path.join(self.dir, "screen.ppm")
        self.probe("screenshot", path)
        out = os.path.join(self.dir, name)
        subprocess.run(["convert", path, "-crop", "%dx%d+%d+%d" % area, "+repage", out], check=True)
        return out

    def test_icon_tip_and_menu_in_i3bar_and_trayer(self):
        _, line = expected_phase()
        tip = "Quillomere: %s\n%s" % (line, events_line())
        for kind in TRAYS:
            with self.subTest(tray=kind):
                tray = self.start_tray(kind)
                before = self.pictures({"away": AWAY})
                program = self.start_program(env=dict(self.env, LANG="ja_JP.UTF-8"))
                docked = wait_until(self.docked_icon, timeout=5)
                self.assertTrue(docked, "the icon did not dock in " + kind)
                window, fields = docked
                info = subprocess.run(["xprop", "-id", window, "_XEMBED_INFO"], env=self.env, capture_output=True,
                                      text=True).stdout
                self.assertIn("= 0x0, 0x1", info, "XEmbed version 0, mapped")
                # The tray's own visual: ARGB where it names one.
                self.assertEqual(fields["Depth"], "32" if kind == "tint2" else "24")
                self.assert_shows_the_tray_picture(fields)

                # The tip after the pointer rests on the icon, gone when it leaves.
                x = int(fields["Absolute upper-left X"]) + int(fields["Width"]) // 2
                y = int(fields["Absolute upper-left Y"]) + int(fields["Height"]) // 2
                self.xdotool("mousemove", x, y)
                tips = wait_until(lambda: self.windows("quillomere-tip"), timeout=5)
                self.assertTrue(tips, "no tip on hover")
                self.assertEqual(self.xdotool("getwindowname", tips[0]).stdout, tip + "\n")
                shots = []
                if kind == "i3bar":
                    shots.append(self.crop("tip.png", (360, 190, 1024 - 360, 768 - 190)))
                self.xdotool("mousemove", *AWAY)
                self.assertTrue(wait_until(lambda: not self.windows("quillomere-tip"), timeout=5), "the tip stayed")

                # Escape, and a press outside: closed, and no grab left behind.
                for close in (("key", "Escape"), ("mousemove", AWAY[0], AWAY[1], "click", "1")):
                    self.right_press_on(fields)
                    self.assertNotEqual(self.probe("grab").returncode, 0, "the open menu holds the pointer and the keyboard")
                    self.xdotool(*close)
                    self.assertTrue(wait_until(lambda: not self.menu_open(), timeout=5), "%s left the menu" % (close,))
                    self.assertTrue(wait_until(lambda: self.probe("grab").returncode == 0, timeout=5),
                                    "a grab left after %s" % (close,))
                    self.assertIsNone(program.poll())

                # The keyboard's menu key, when the icon has the focus.
                self.xdotool("windowfocus", "--sync", window)
                self.xdotool("key", "Menu")
                self.assertTrue(wait_until(self.menu_open, timeout=5), "no menu on the menu key")
                self.xdotool("key", "Escape")
                self.assertTrue(wait_until(lambda: not self.menu_open(), timeout=5))
                self.assertTrue(wait_until(lambda: self.probe("grab").returncode == 0, timeout=5))

                # 終了, from the keyboard.
                self.right_press_on(fields)
                self.xdotool("mousemove", *AWAY)  # off the icon, for the picture; the keyboard chooses
                self.xdotool("key", "Down")
                if kind == "i3bar":
                    time.sleep(0.2)  # the highlight drawn, for the picture
                    shots.append(self.crop("menu.png", (360, 190, 1024 - 360, 768 - 190)))
                    self.keep_picture("xembed-tray.png", shots)
                self.xdotool("key", "Return")
                status, err = self.end_program(program)
                self.assertEqual(status, 0, err)
                self.assert_as_before({"away": AWAY}, before, "the pointer after 終了")
                self.assertEqual(self.windows("quillomere"), [], "a window left behind")
                self.assertEqual(self.probe("grab").returncode, 0)
                tray.kill()
                tray.wait()
                if kind == "tint2":
                    self.window_manager.kill()
                    self.window_manager.wait()
                self.assertTrue(wait_until(lambda: self.probe("owner", "_NET_SYSTEM_TRAY_S0").returncode == 1))

    def test_a_tray_that_restarts_gets_the_icon_again(self):
        tray = self.start_tray("trayer")
        program = self.start_program()
        self.assertTrue(wait_until(self.docked_icon, timeout=5), "the icon did not dock")
        for _ in range(2):
            tray.kill()
            tray.wait()
            # Handed back to the root by the server: not a stray square there.
            self.assertTrue(wait_until(lambda: not self.docked_icon(), timeout=5))
            self.assertEqual(self.xdotool("search", "--onlyvisible", "--classname", "^quillomere$").stdout, "")
            tray = self.start_tray("trayer")
            # Docks as soon as the tray says it started: well within a second
            # on an idle machine, 5 s of slack on a loaded one.
            docked = wait_until(self.docked_icon, timeout=5)
            self.assertTrue(docked, "not docked again")
            self.assert_shows_the_tray_picture(docked[1])
        self.assertIsNone(program.poll())
        program.terminate()
        self.assertEqual(self.end_program(program)[0], 0)

    def test_without_a_session_bus_the_icon_docks_and_its_menu_ends_the_program(self):
        self.start_tray("trayer")
        program = self.start_program(env=dict(self.env, DBUS_SESSION_BUS_ADDRESS="unix:path=" + self.dir + "/none"))
        docked = wait_until(self.docked_icon, timeout=5)
        self.assertTrue(docked, "the icon did not dock")
        self.right_press_on(docked[1])
        self.xdotool("key", "Down", "Return")
        status, err = self.end_program(program)
        self.assertEqual(status, 0, err)
        self.assertIn("the icon only in an XEmbed tray", err)
        self.assertEqual(self.windows("quillomere"), [])

    def test_a_watcher_that_appears_takes_the_icon_and_gives_it_back(self):
        self.start_tray("trayer")
        program = self.start_program()
        self.assertTrue(wait_until(self.docked_icon, timeout=5), "the icon did not dock")
        self.start_host()  # a StatusNotifierWatcher
        self.host_record("registered")
        self.assertTrue(wait_until(lambda: not self.windows("quillomere"), timeout=5), "an XEmbed window stayed")
        self.host.kill()
        self.host.wait()
        self.assertTrue(wait_until(self.docked_icon, timeout=5), "not docked again when the watcher went")
        self.assertIsNone(program.poll())
        program.terminate()
        self.assertEqual(self.end_program(program)[0], 0)
        self.assertEqual(self.windows("quillomere"), [])


if __name__ == "__main__":
    unittest.main()
