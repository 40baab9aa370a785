"""The program under real window managers and settings daemons from Debian,
each started by the test on the test's own X server: what they do to the
pointer that xfwm4 does not."""
import json
import os
import re
import shutil
import signal
import subprocess
import tempfile
import time
import unittest

from e2e_session import PROBE, PROGRAM, SIZE, THEME, WAIT, Session, copy_for_user, expected_phase, wait_until

DESKTOP = (900, 700)  # no window there: the root


class WindowManagerSession(Session):
    """Debian's openbox gives the root a cursor for the pointer (XInput 2),
    which comes before the root's own: its theme's arrow by name. i3 gives
    the root's own cursor an arrow without a name."""

    def start(self, name):
        config = os.path.join(self.dir, name)
        os.makedirs(config, exist_ok=True)
        if name == "openbox":
            command = ["openbox", "--sm-disable"]
        else:
            i3_config = os.path.join(config, "config")
            with open(i3_config, "w") as f:
                f.write("font pango:monospace 8\n")  # no bar: nothing on the probe windows' places
            command = ["i3", "-c", i3_config]
        server_cursor = self.pictures({"desktop": DESKTOP})
        manager = self.spawn(command, env=dict(self.env, XDG_CONFIG_HOME=config), stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL)
        # Up when it owns the window manager selection of screen 0.
        self.assertTrue(wait_until(lambda: self.probe("owner", "WM_S0").returncode == 0), name + " did not start")

        # Ready when its arrow has replaced the server's cursor on the desktop.
        def arrow_set():
            self.probe("warp", DESKTOP[0], DESKTOP[1] + 1)
            return self.pictures({"desktop": DESKTOP}) != server_cursor
        self.assertTrue(wait_until(arrow_set), name + " set no cursor on the root")
        return manager

    def places(self, manager):
        centres = self.probe_windows()
        places = {"named arrow": centres["named"], "no cursor of its own": centres["none"], "desktop": DESKTOP}
        if manager == "openbox":
            # A framed window without a cursor (as xeyes), and its title bar.
            # i3's frames keep their unnamed arrow: a limit the README states.
            framed = self.probe_windows(("managed-window",))
            places.update({"framed, no cursor": framed["managed"], "title bar": framed["title"]})
        return places

    def stop(self, manager):
        manager.terminate()
        manager.wait()
        self.assertTrue(wait_until(lambda: self.probe("owner", "WM_S0").returncode == 1))


class WindowManagers(WindowManagerSession):
    def test_the_moon_over_windows_without_a_cursor_the_desktop_and_named_arrows_and_theirs_back(self):
        for manager in ("i3", "openbox"):
            process = self.start(manager)
            places = self.places(manager)
            before = self.pictures(places)
            for sent, status in ((signal.SIGTERM, 0), (signal.SIGKILL, -9)):
                with self.subTest(manager=manager, signal=sent.name):
                    program = self.start_program()
                    name = self.wait_for_moon()
                    self.assert_everywhere(places, lambda: self.shows_file(name), "the Moon under " + manager)
                    program.send_signal(sent)
                    self.assertEqual(self.end_program(program)[0], status)
                    # The window manager's arrow on the desktop too, not the server's cross.
                    self.assert_as_before(places, before, manager + "'s arrows after the Moon")
            self.stop(process)


class LaterRootCursor(WindowManagerSession):
    """A cursor given later to the root's own (a core XDefineCursor, as
    xsetroot -cursor_name or a window manager started then does) shows over
    the desktop after every way out wherever it showed before the program.
    The server keeps a cursor given to the root for the pointer for good, in
    front of the root's own: the program gives one only where the window
    manager had (openbox), so elsewhere none is left."""

    def core_cursor_shows(self, shape):
        """Gives the root's own cursor the theme's `shape`, held as a window
        manager holds it (the picture of a cursor whose client has gone cannot
        be read back); whether the desktop shows it."""
        holder = self.spawn([PROBE, "root-cursor", THEME, shape], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                            text=True)
        self.assertEqual(holder.stdout.readline(), "defined\n")
        self.probe("warp", *DESKTOP)
        return self.probe("matches-shape", THEME, shape, SIZE, 2).returncode == 0

    def test_a_core_cursor_given_to_the_root_later_shows_after_every_way_out_as_before(self):
        # Shapes in turn, so that each check sees a change. openbox last: the
        # cursor it gives the root for the pointer stays after it ends.
        shapes = iter(["crosshair", "hand2"] * 20)
        for manager, shows in ((None, True), ("i3", True), ("openbox", False)):
            process = self.start(manager) if manager else None
            self.assertEqual(self.core_cursor_shows(next(shapes)), shows, "before the program")
            for way in ("--quit", "SIGTERM", "kill -9"):
                with self.subTest(manager=manager or "none", way=way):
                    program = self.start_program()
                    self.wait_for_moon()
                    self.end_by(way, program)
                    shape = next(shapes)
                    self.assertEqual(self.core_cursor_shows(shape), shows,
                                     "the root's own %s after %s: %s" % (shape, way, self.probe("read").stdout))
            if process:
                self.stop(process)


class MutterXwayland(LaterRootCursor):
    """GNOME's compositor, headless, with its Xwayland: mutter gives
    Xwayland's root its own arrow, and a cursor left there for the pointer
    would hide every root cursor mutter or anyone sets later."""

    def setUp(self):
        super().setUp()
        if shutil.which("mutter") is None or shutil.which("Xwayland") is None:
            self.skipTest("needs mutter and Xwayland")
        runtime = os.path.join(self.dir, "runtime")
        os.makedirs(runtime, mode=0o700)
        env = dict(self.env, XDG_RUNTIME_DIR=runtime)
        bus = self.spawn(["dbus-daemon", "--session", "--nofork", "--print-address"], env=env,
                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        env["DBUS_SESSION_BUS_ADDRESS"] = bus.stdout.readline().strip()
        log = open(os.path.join(self.dir, "mutter.log"), "w+", encoding="utf-8")
        self.addCleanup(log.close)
        self.spawn(["mutter", "--headless", "--wayland", "--virtual-monitor", "1024x768",
                    "--wayland-display", "wayland-quillomere"], env=env, stdout=log, stderr=subprocess.STDOUT)

        def display():
            log.seek(0)
            found = re.search(r"public X11 display (:\d+)", log.read())
            auth = [n for n in os.listdir(runtime) if n.startswith(".mutter-Xwaylandauth.")]
            return found and auth and (found.group(1), os.path.join(runtime, auth[0]))
        found = wait_until(display, timeout=20)
        self.assertTrue(found, "mutter gave no X11 display")
        env.update(DISPLAY=found[0], XAUTHORITY=found[1])
        env.pop("WAYLAND_DISPLAY", None)  # the program as an X11 client of Xwayland
        self.env = env
        self.assertTrue(wait_until(lambda: self.probe("owner", "WM_S0").returncode == 0), "mutter manages no X11")

    def test_a_core_cursor_given_to_the_root_later_shows_after_every_way_out_as_before(self):
        shapes = iter(["crosshair", "hand2"] * 10)
        self.probe("warp", *DESKTOP)
        self.assertTrue(self.core_cursor_shows(next(shapes)), "before the program")
        for way in ("SIGTERM", "kill -9"):
            with self.subTest(way=way):
                program = self.start_program()
                self.wait_for_moon()
                self.end_by(way, program)
                shape = next(shapes)
                self.assertTrue(self.core_cursor_shows(shape),
                                "the root's own %s after %s: %s" % (shape, way, self.probe("read").stdout))


class XEmbedTray(Session):
    """trayer shows only XEmbed icons: without a StatusNotifierWatcher the
    program says, once, that the icon goes there, and the pointer changes all
    the same (the icon itself: xembed_test.py)."""

    def test_says_where_the_icon_goes(self):
        cases = [("trayer", ["trayer", "--edge", "top", "--SetDockType", "false"],
                  "quillomere: no StatusNotifierWatcher runs: the icon docks in the XEmbed tray here "
                  "(_NET_SYSTEM_TRAY_S0)\n"),
                 ("no tray at all", None, "quillomere: no tray to show the icon in (")]
        for what, tray, line in cases:
            with self.subTest(tray=what):
                if tray:
                    holder = self.spawn(tray, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                    self.assertTrue(wait_until(lambda: self.probe("owner", "_NET_SYSTEM_TRAY_S0").returncode == 0),
                                    "trayer did not start")
                program = self.start_program()
                self.wait_for_moon()
                time.sleep(0.5)  # the watcher's answer
                program.terminate()
                status, err = self.end_program(program)
                self.assertEqual(status, 0)
                self.assertEqual(err.count(line), 1, err)
                self.assertEqual(sum("tray" in text for text in err.splitlines()), 1, err)  # one line
                if tray:
                    holder.kill()
                    holder.wait()


class Swaybar(Session):
    """A real sway, headless, whose swaybar is the tray and its own
    StatusNotifierWatcher. sway refuses root: it runs as a user the test
    makes, with mako as its notification server. Headless sway has no
    pointer device, so the driver makes the ContextMenu call a right click
    on swaybar makes; the fake host in tray_test.py makes the others."""
    USER = "quillomere-sway"

    def test_the_icon_with_swaybar_and_mako_comes_back_when_dropped_and_its_exit_leaves_no_notification(self):
        if subprocess.run(["id", self.USER], capture_output=True).returncode != 0:
            subprocess.run(["useradd", "--system", "--no-create-home", self.USER], check=True)
        runtime = tempfile.mkdtemp(prefix="quillomere-sway-")
        self.addCleanup(shutil.rmtree, runtime, True)
        shutil.chown(runtime, self.USER)
        driver = os.path.join(os.path.dirname(os.path.abspath(__file__)), "sway_driver.py")
        program = copy_for_user(runtime, self.USER, driver)
        driver = os.path.join(runtime, "sway_driver.py")
        env = ["PATH=/usr/bin:/bin", "HOME=" + runtime, "DISPLAY=" + self.env["DISPLAY"], "LANG=C.UTF-8", "TZ=UTC",
               "XCURSOR_THEME=" + THEME]
        result = subprocess.run(["runuser", "-u", self.USER, "--", "env", "-i", *env, "dbus-run-session", "--",
                                 "/usr/bin/python3", driver, program, runtime],
                                capture_output=True, text=True, timeout=120)
        records = [json.loads(line) for line in result.stdout.splitlines()]
        steps = {key: record[key] for record in records for key in record}
        self.assertEqual(steps.get("registered"), [steps.get("registered", [""])[0]], result.stdout + result.stderr)
        self.assertTrue(steps["registered"][0].endswith("/StatusNotifierItem"))
        _, line = expected_phase(japanese=False)  # the C locale reads English
        self.assertTrue(steps["title"].startswith("Quillomere: " + line + " / "), steps["title"])
        # swaybar drops the item when a name that is a prefix of the
        # program's leaves: the icon comes back within a second.
        self.assertTrue(steps["dropped"], result.stdout)
        self.assertIsNotNone(steps["back"], "the icon did not come back: " + result.stdout)
        self.assertTrue(steps["drawn"], "swaybar drew no icon: " + result.stdout)
        self.assertTrue(steps["drawn_again"], "swaybar did not draw the icon again: " + result.stdout)
        # mako shows the menu's actions only through its own menu (makoctl
        # menu, a binding): they are there, and 終了 among them ends the
        # program, which leaves none of its notifications behind.
        self.assertIn("actions", steps["mako"]["capabilities"])
        menu = steps["mako"]["menu"]
        self.assertEqual(menu and menu["actions"], {"quit": "Exit", "version": "Version"}, result.stdout)
        self.assertEqual(steps["ended"], 0, steps["stderr"])
        self.assertEqual(steps["left"], [], result.stdout)
        self.assertNotIn("AddressSanitizer", steps["stderr"])
        self.assertNotIn("cannot read the tray icon", steps["stderr"])


class CursorSizeSettings(Session):
    """A size changed in the desktop's settings while the program runs: the
    Moon follows within a second, and the arrow comes back at that size."""

    def xsettingsd(self, size):
        config = os.path.join(self.dir, "xsettingsd.conf")
        with open(config, "w") as f:
            f.write("Gtk/CursorThemeName \"%s\"\nGtk/CursorThemeSize %d\n" % (THEME, size))
        if getattr(self, "daemon", None) is None:
            self.daemon = self.spawn(["xsettingsd", "-c", config], stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL)
            self.assertTrue(wait_until(lambda: self.probe("owner", "_XSETTINGS_S0").returncode == 0),
                            "xsettingsd did not start")
        else:
            self.daemon.send_signal(signal.SIGHUP)  # xsettingsd reads its file again

    def resources(self, size):
        subprocess.run(["xrdb", "-nocpp", "-merge"], input="Xcursor.size: %d\n" % size, text=True, env=self.env,
                       check=True)

    def test_the_moon_follows_xsettingsd_and_the_resources(self):
        without_size = {k: v for k, v in self.env.items() if k != "XCURSOR_SIZE"}
        cases = [
            # (what changes, program's environment, whether it is set before the start)
            ("xsettingsd", self.env, True),
            ("xsettingsd", self.env, False),  # a settings daemon that starts after the program
            ("resources", without_size, True),
        ]
        centres = self.probe_windows()
        for source, env, before_start in cases:
            with self.subTest(source=source, before_start=before_start):
                change = getattr(self, source)
                if before_start:
                    change(32)
                program = self.start_program(env=env)
                name, _ = expected_phase()
                nominal = 32 if before_start else 24
                self.assert_everywhere({"named": centres["named"]},
                                       lambda: self.shows_file(name, size=nominal), "the Moon at the first size")
                change(48)
                self.assert_everywhere(centres, lambda: self.shows_file(name, size=48, wait=2),
                                       "the Moon at the new size")
                program.terminate()
                self.assertEqual(self.end_program(program)[0], 0)
                self.assert_everywhere({"named": centres["named"]},
                                       lambda: self.probe("matches-theme", THEME, 48, 2), "the arrow at the new size")
                if getattr(self, "daemon", None):
                    self.daemon.kill()
                    self.daemon.wait()
                    self.daemon = None
                subprocess.run(["xrdb", "-nocpp", "-remove"], input="", text=True, env=self.env)


if __name__ == "__main__":
    unittest.main()
