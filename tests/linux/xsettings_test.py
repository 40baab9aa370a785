"""--theme on an X11 desktop where no settings daemon runs (i3): the program
owns the screen's XSETTINGS and publishes the Moon's cursor theme, which a
running Chromium and a GTK 3 window follow, and the user's theme again when
it ends; a real settings daemon (xsettingsd) is never taken from, and one
that takes over is left to it."""
import os
import signal
import struct
import subprocess
import time
import unittest

from e2e_session import BIN, PROGRAM, SIZE, THEME, Session, expected_phase, kill_at_once, wait_until

HERE = os.path.dirname(os.path.abspath(__file__))
GTK_WINDOW = os.path.join(HERE, "gtk_cursor_window.py")
CHROMIUM_POINT = (150, 600)  # inside Chromium's page, away from the GTK window at 400,300
DAEMON_THEME = "Adwaita"


def decode_xsettings(data):
    """{name: value} of an _XSETTINGS_SETTINGS property, and its serial, read
    here on their own from the format, not with the program's reader."""
    order = "<" if data[0] == 0 else ">"
    serial, count = struct.unpack_from(order + "II", data, 4)
    at, settings = 12, {}
    pad = lambda n: (n + 3) & ~3  # noqa: E731
    for _ in range(count):
        kind, length = struct.unpack_from(order + "BxH", data, at)
        name = bytes(data[at + 4:at + 4 + length]).decode()
        at += 4 + pad(length) + 4  # the name, then its last change
        if kind == 0:
            settings[name] = struct.unpack_from(order + "i", data, at)[0]
            at += 4
        elif kind == 1:
            (size,) = struct.unpack_from(order + "I", data, at)
            settings[name] = bytes(data[at + 4:at + 4 + size]).decode()
            at += 4 + pad(size)
        else:
            at += 8
    return serial, settings


class NoSettingsDaemon(Session):
    manager = "i3"

    def setUp(self):
        super().setUp()
        # A session bus of the test's own, started with the private HOME: the
        # dconf-service it starts (where a daemon runs, the program sets
        # GNOME's key) keeps its database there, not in the real one.
        env = {k: v for k, v in self.env.items() if not k.startswith("XDG_") and k != "DBUS_SESSION_BUS_ADDRESS"}
        bus = self.spawn(["dbus-daemon", "--session", "--nofork", "--print-address"], env=env,
                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        env["DBUS_SESSION_BUS_ADDRESS"] = bus.stdout.readline().strip()
        self.env = env
        config = os.path.join(self.dir, self.manager)
        os.makedirs(config)
        if self.manager == "i3":
            with open(os.path.join(config, "config"), "w") as f:
                f.write("font pango:monospace 8\n")  # no bar
            command = ["i3", "-c", os.path.join(config, "config")]
        else:
            command = ["openbox", "--sm-disable"]
        self.spawn(command, env=dict(self.env, XDG_CONFIG_HOME=config), stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
        self.assertTrue(wait_until(lambda: self.probe("owner", "WM_S0").returncode == 0),
                        self.manager + " did not start")
        self.assertIsNone(self.owner(), "a settings daemon before the test")

    # The selection and what its owner publishes.
    def owner(self):
        result = self.probe("owner", "_XSETTINGS_S0")
        return result.stdout.strip() if result.returncode == 0 else None

    def published(self):
        owner = self.owner()
        if owner is None:
            return None
        out = subprocess.run(["xprop", "-id", owner, "-notype", "_XSETTINGS_SETTINGS"], env=self.env,
                             capture_output=True, text=True).stdout
        if "=" not in out:
            return None
        return decode_xsettings(bytes(int(v, 16) for v in out.split("=", 1)[1].split(",")))

    # The clients.
    def start_chromium(self, place=()):
        chromium = self.spawn(
            ["chromium", "--no-sandbox", "--no-first-run", "--disable-gpu", "--password-store=basic", *place,
             "--user-data-dir=" + os.path.join(self.dir, "chromium"),
             "--app=data:text/html,<body style='margin:0;background:white'></body>"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        # Up once its page shows its arrow: with no daemon, Chromium's is the
        # system's default theme's (it reads no XCURSOR_THEME).
        self.assertTrue(self.shows(CHROMIUM_POINT, "matches-shape", "default", "left_ptr", SIZE, timeout=40),
                        "Chromium shows no page: " + self.probe("read").stdout)
        return chromium

    def start_gtk(self):
        gtk = self.spawn(["/usr/bin/python3", GTK_WINDOW], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        centres = {}
        for _ in range(2):
            kind, x, y = gtk.stdout.readline().split()
            centres[kind] = (int(x), int(y))
        return gtk, centres["area"]

    def shows(self, place, *check, timeout=5):
        """Whether the check holds over `place`: the server draws a client's
        new cursor when the pointer next enters its window, so out and back
        in until it holds or time is up."""
        deadline = time.monotonic() + timeout
        while True:
            self.probe("warp", 1, 1)
            self.probe("warp", *place)
            if self.probe(*check).returncode == 0:
                return True
            if time.monotonic() > deadline:
                return False
            time.sleep(0.1)

    def moon(self):
        """The Moon's theme and picture for now (a band boundary may just
        have passed: both are asked for)."""
        return [expected_phase()[0] for _ in range(2)]

    def assert_shows_moon(self, place, what):
        pictures = self.moon()
        ok = self.shows(place, "matches", os.path.join(BIN, "cursors", pictures[0]), SIZE) or self.shows(
            place, "matches", os.path.join(BIN, "cursors", pictures[1]), SIZE, timeout=0)
        self.assertTrue(ok, "the Moon over %s: %s" % (what, self.probe("read").stdout))

    def assert_shows_theme(self, place, theme, shape, what):
        self.assertTrue(self.shows(place, "matches-shape", theme, shape, SIZE),
                        "%s's %s over %s: %s" % (theme, shape, what, self.probe("read").stdout))

    def start_theme(self):
        program = self.spawn([PROGRAM, "--theme"], stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        self.assertTrue(wait_until(lambda: (self.published() or (0, {}))[1].get("Gtk/CursorThemeName", "")
                                   .startswith("quillomere-")), "nothing published: %s" % (self.published(),))
        return program

    def test_chromium_and_gtk_follow_the_moon_and_the_users_theme_after_every_way_out(self):
        self.start_chromium()
        gtk, area = self.start_gtk()
        for sent, status in ((signal.SIGTERM, 0), (signal.SIGKILL, -9)):
            with self.subTest(signal=sent.name):
                program = self.start_theme()
                _, settings = self.published()
                self.assertIn(settings["Gtk/CursorThemeName"], ["quillomere-" + p for p in self.moon()])
                self.assertEqual(settings, {"Gtk/CursorThemeName": settings["Gtk/CursorThemeName"],
                                            "Gtk/CursorThemeSize": SIZE}, "only the cursor theme and size")
                # Chromium's page arrow has no name: only the theme can reach it.
                self.assert_shows_moon(CHROMIUM_POINT, "Chromium's page")
                self.assert_shows_moon(area, "the GTK window")
                program.send_signal(sent)
                code, err = self.end_program(program)
                self.assertEqual(code, status, err)
                # The user's theme (XCURSOR_THEME) again, from the program
                # itself or, after a kill, from its guard; the selection free.
                # GTK keeps a theme it was given when the owner goes, so it
                # keeps the user's: DMZ-White has no "default", for which GTK
                # takes its left_ptr (before any theme was published, GTK
                # and Chromium took the system's default theme's arrow).
                self.assertTrue(wait_until(lambda: self.owner() is None, timeout=10), "the selection stays owned")
                self.assert_shows_theme(CHROMIUM_POINT, THEME, "left_ptr", "Chromium's page after " + sent.name)
                self.assert_shows_theme(area, THEME, "left_ptr", "the GTK window after " + sent.name)
        gtk.stdin.close()

    def test_after_a_kill_of_both_the_saved_record_mends_what_clients_hold(self):
        self.start_chromium()
        program = self.start_theme()
        self.assert_shows_moon(CHROMIUM_POINT, "Chromium's page")
        # The guard is a child of the program, in a process group of its own.
        children = subprocess.run(["pgrep", "-P", str(program.pid)], capture_output=True, text=True).stdout.split()
        self.assertTrue(children, "no guard")
        kill_at_once(*children, program.pid)
        program.wait()
        self.assertTrue(wait_until(lambda: self.owner() is None), "the selection outlived the program")
        # The server took the selection away, but Chromium keeps the last
        # theme it was given: only the record tells that it is the Moon.
        self.assert_shows_moon(CHROMIUM_POINT, "Chromium's page after a kill of both")
        record = os.path.join(self.env["HOME"], ".local", "state", "quillomere", "cursor-theme")
        self.assertTrue(os.path.exists(record), "no saved record")
        restore = subprocess.run([PROGRAM, "--restore-theme"], env=self.env, capture_output=True, text=True,
                                 timeout=30)
        self.assertEqual(restore.returncode, 0, restore.stderr)
        self.assert_shows_theme(CHROMIUM_POINT, THEME, "left_ptr", "Chromium's page after --restore-theme")
        self.assertIsNone(self.owner())
        self.assertFalse(os.path.exists(record), "the record outlived the mend")

    def test_a_gtk_window_started_meanwhile_follows(self):
        program = self.start_theme()
        gtk, area = self.start_gtk()
        self.assert_shows_moon(area, "a GTK window started after the program")
        program.send_signal(signal.SIGTERM)
        self.assertEqual(self.end_program(program)[0], 0)
        self.assert_shows_theme(area, THEME, "left_ptr", "the GTK window after the end")
        gtk.stdin.close()

    def serve(self, theme):
        config = os.path.join(self.dir, "xsettingsd.conf")
        with open(config, "w", encoding="utf-8") as f:
            f.write('Gtk/CursorThemeName "%s"\nGtk/CursorThemeSize %d\n' % (theme, SIZE))
        daemon = self.spawn(["xsettingsd", "-c", config], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.assertTrue(wait_until(lambda: (self.published() or (0, {}))[1].get("Gtk/CursorThemeName") == theme),
                        "xsettingsd publishes nothing")
        return daemon

    def test_a_daemon_that_runs_first_is_never_taken_from(self):
        self.serve(DAEMON_THEME)
        owner = self.owner()
        program = self.spawn([PROGRAM, "--theme"], stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        # The desktop's own setting instead (GNOME's, with no desktop named).
        gnome_theme = lambda: subprocess.run(  # noqa: E731
            ["gsettings", "get", "org.gnome.desktop.interface", "cursor-theme"], env=self.env,
            capture_output=True, text=True).stdout.strip().strip("'")
        if not wait_until(lambda: gnome_theme().startswith("quillomere-")):
            program.kill()
            self.fail("GNOME's setting is %s: %s" % (gnome_theme(), self.end_program(program)[1]))
        self.assertEqual(self.owner(), owner)
        self.assertEqual(self.published()[1]["Gtk/CursorThemeName"], DAEMON_THEME)
        program.send_signal(signal.SIGTERM)
        code, err = self.end_program(program)
        self.assertEqual(code, 0, err)
        self.assertNotIn("XSETTINGS of its own", err)
        self.assertEqual(self.owner(), owner)
        self.assertFalse(gnome_theme().startswith("quillomere-"))

    def test_a_daemon_that_takes_over_is_left_to_it(self):
        chromium_place = CHROMIUM_POINT
        self.start_chromium()
        program = self.start_theme()
        self.assert_shows_moon(chromium_place, "Chromium's page")
        self.serve(DAEMON_THEME)
        owner = self.owner()
        self.assert_shows_theme(chromium_place, DAEMON_THEME, "left_ptr", "Chromium's page under the daemon")
        time.sleep(0.5)
        self.assertEqual(self.owner(), owner, "the program took the selection back")
        program.send_signal(signal.SIGTERM)
        code, err = self.end_program(program)
        self.assertEqual(code, 0, err)
        self.assertIn("a settings daemon took over the screen's XSETTINGS", err)
        self.assertEqual(self.owner(), owner)
        self.assertEqual(self.published()[1]["Gtk/CursorThemeName"], DAEMON_THEME)


class UnderOpenbox(NoSettingsDaemon):
    """openbox places Chromium's window where it asks: the same page point."""
    manager = "openbox"

    def start_chromium(self):
        return super().start_chromium(("--window-position=0,0", "--window-size=1024,768"))

    # The daemons' cases are the same under any window manager.
    test_a_daemon_that_runs_first_is_never_taken_from = None
    test_a_daemon_that_takes_over_is_left_to_it = None
    test_a_gtk_window_started_meanwhile_follows = None
    test_after_a_kill_of_both_the_saved_record_mends_what_clients_hold = None


if __name__ == "__main__":
    unittest.main()
