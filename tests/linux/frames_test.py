"""The theme mode as the user sees it: frames taken from real compositors,
with the pointer drawn in, show the Moon pixel for pixel while the program
runs, and the user's own arrow after every way out.

Each test has its own HOME (a real dconf keeps its database there), its own
session bus and runtime folder, and its own compositor."""
import json
import os
import queue
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import unittest

import dbus

import compositor_frames
from e2e_session import BIN, HOST, PROBE, PROGRAM, SIZE, WAIT, expected_phase, wait_until

# The user's own theme, in their ~/.icons: DMZ-Black's arrow and I-beam
# under both the old names and the CSS ones (which DMZ-Black lacks), so that
# they are told from the compositors' own fallbacks (Adwaita, breeze, a
# white arrow where neither is installed).
USER_THEME = "Users-DMZ"
BASE_THEME = "DMZ-Black"
PLACE = (400, 300)
ARTIFACTS = os.environ.get("QUILLOMERE_ARTIFACTS")


class Tray:
    """The tests' tray host on the session's bus, and the user's click on the
    program's 終了 in the menu it shows."""

    def __init__(self, session):
        self.host = subprocess.Popen([sys.executable, HOST], env=session.env, stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, text=True)
        self.lines = queue.Queue()
        if json.loads(self.host.stdout.readline()) != {"ready": True}:
            raise RuntimeError("the tray host did not start")
        threading.Thread(target=lambda out, lines: [lines.put(json.loads(line)) for line in out],
                         args=(self.host.stdout, self.lines), daemon=True).start()

    def forget(self):
        """Drops the registrations heard so far (those of earlier starts)."""
        while not self.lines.empty():
            self.lines.get()

    def registered(self):
        """The service of the next item that registers."""
        deadline = time.monotonic() + WAIT
        while True:
            try:
                record = self.lines.get(timeout=max(0, deadline - time.monotonic()))
            except queue.Empty:
                raise AssertionError("the program registered no icon with the tray") from None
            if "registered" in record:
                return record["registered"]

    def click_end(self, connection, service):
        item = connection.get_object(service, "/StatusNotifierItem")
        path = item.Get("org.kde.StatusNotifierItem", "Menu", dbus_interface=dbus.PROPERTIES_IFACE)
        menu = dbus.Interface(connection.get_object(service, path), "com.canonical.dbusmenu")
        _, (_, _, children) = menu.GetLayout(0, -1, [])
        ends = [int(child[0]) for child in children if child[1].get("label") in ("終了", "Exit")]
        if len(ends) != 1:
            raise AssertionError("not one 終了 in the menu: %r" % (children,))
        menu.AboutToShow(0)
        menu.Event(ends[0], "clicked", dbus.Int32(0, variant_level=1), dbus.UInt32(0))

    def stop(self):
        self.host.stdin.close()
        self.host.wait()
        self.host.stdout.close()


class FramesSession(unittest.TestCase):
    """A private HOME, session bus and runtime folder; the compositor is the
    subclass's."""

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="quillomere-frames-")
        self.addCleanup(shutil.rmtree, self.dir, True)
        self.session = compositor_frames.PrivateSession(self.dir, self.root())
        self.addCleanup(self.session.stop)
        self.home = self.session.home
        theme = os.path.join(self.home, ".icons", USER_THEME)
        os.makedirs(os.path.join(theme, "cursors"))
        with open(os.path.join(theme, "index.theme"), "w", encoding="utf-8") as f:
            f.write("[Icon Theme]\nName=%s\nInherits=%s\n" % (USER_THEME, BASE_THEME))
        icons = self.session.root.icons() if self.session.root else ("/usr/share/icons",)
        for old_name, css_name in (("left_ptr", "default"), ("xterm", "text")):
            shutil.copy(os.path.join(icons[0], BASE_THEME, "cursors", old_name),
                        os.path.join(theme, "cursors", css_name))
        self.connection = dbus.bus.BusConnection(self.session.address)
        self.addCleanup(self.connection.close)
        self.set_users_theme(USER_THEME)
        self.compositor = self.make_compositor()
        self.addCleanup(self.compositor.stop)
        self.compositor.start()
        self.icon_folders = (os.path.join(self.home, ".icons"),) + icons
        self.arrow = compositor_frames.theme_cursor(USER_THEME, self.compositor.arrow, SIZE, self.icon_folders)

    def root(self):
        return None

    def _stop(self, process):
        if process.poll() is None:
            process.terminate()
        process.wait()

    def moons(self):
        """The Moon's pictures for now and for a band boundary just passed."""
        names = {expected_phase()[0] for _ in range(2)}
        return [compositor_frames.load_cursor(os.path.join(BIN, "cursors", name), SIZE) for name in sorted(names)]

    def program_env(self):
        return dict(self.compositor.env, TZ="UTC", XCURSOR_SIZE=str(SIZE))

    def start(self, *options):
        program = subprocess.Popen(self.session.command([PROGRAM, *options]), env=self.program_env(),
                                   stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        self.addCleanup(self._stop, program)
        # Its name on the bus comes before its first change of the theme.
        self.assertTrue(wait_until(lambda: program.poll() is not None or self.connection.name_has_owner(
            "org.quillomere.Quillomere")), "the program took no bus name")
        self.assertIsNone(program.poll(), program.stderr.read() if program.poll() is not None else "")
        return program

    def end(self, program, timeout=15):
        _, err = program.communicate(timeout=timeout)
        self.assertNotIn("AddressSanitizer", err)
        self.assertNotIn("runtime error", err)
        return program.returncode, err

    def assert_shows(self, cursors, what, timeout=5.0, place=PLACE):
        if self.compositor.shows(cursors, *place, timeout=timeout) is None:
            keep = None
            if ARTIFACTS:
                keep = os.path.join(ARTIFACTS, "frames", "%s-%s.png" % (self.id().split(".")[-1], int(time.time())))
            self.fail("%s under %s: %s" % (what, self.compositor.name, self.compositor.describe(cursors, *place, keep)))

    def assert_not_shown(self, cursors, what, timeout=1.0):
        self.assertIsNone(self.compositor.shows(cursors, *PLACE, timeout=timeout), what)

    # The table every compositor runs: each way out, and the sanity case.
    WAYS_OUT = (("終了 in the tray", "tray", 0), ("SIGTERM", signal.SIGTERM, 0), ("SIGINT", signal.SIGINT, 0),
                ("kill -9", signal.SIGKILL, -9), ("--quit", "--quit", 0))

    def check_every_way_out(self, ways=WAYS_OUT):
        self.assert_shows([self.arrow], "the user's arrow before the start")
        tray = None
        for what, sent, status in ways:
            with self.subTest(way_out=what):
                if sent == "tray" and tray is None:
                    tray = Tray(self.session)
                    self.addCleanup(tray.stop)
                if tray:
                    tray.forget()
                program = self.start()
                self.assert_shows(self.moons(), "the Moon while it runs")
                if sent == "tray":
                    tray.click_end(self.connection, tray.registered())
                elif sent == "--quit":
                    subprocess.run(self.session.command([PROGRAM, "--quit"]), env=self.program_env(), check=True,
                                   timeout=15)
                else:
                    program.send_signal(sent)
                ended, err = self.end(program)
                self.assertEqual(ended, status, err)
                # After kill -9 the guard puts it back.
                self.assert_shows([self.arrow], "the user's arrow after %s (it said %r)" % (what, err))

    def check_no_theme(self):
        program = self.start("--no-theme")
        # Sanity: these frames tell the Moon from the arrow.
        self.assert_not_shown(self.moons(), "the Moon with --no-theme")
        self.assert_shows([self.arrow], "the user's arrow with --no-theme", timeout=0)
        program.send_signal(signal.SIGTERM)
        self.assertEqual(self.end(program)[0], 0)


class GSettingsDesktop(FramesSession):
    """The user's theme in a real dconf, as GNOME keeps it."""

    def set_users_theme(self, name):
        self.session.run(["gsettings", "set", "org.gnome.desktop.interface", "cursor-theme", name], check=True)

    def make_compositor(self):
        return compositor_frames.MutterHeadless(self.session)

    def check_gtk4_window(self):
        """The arrow is the Moon over a GTK 4 window, every other shape the
        user's, and the user's arrow after the end. The window comes after
        the program, as most do in a session."""
        # Over a client's window the client draws the cursor into a buffer
        # of its own, which every compositor blends as the premultiplied
        # pixels it holds.
        self.compositor.straight = False
        program = self.start()
        script = os.path.join(self.dir, "gtk4_window.py")
        shutil.copy(os.path.join(os.path.dirname(os.path.abspath(__file__)), "gtk4_window.py"), script)
        window = subprocess.Popen(self.session.command(["python3", script]), env=dict(self.program_env(),
                                  GTK_A11Y="none"), stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                  stderr=subprocess.DEVNULL, text=True)
        self.addCleanup(lambda: (window.stdin.close(), window.wait(), window.stdout.close()))
        lines = queue.Queue()
        threading.Thread(target=lambda: [lines.put(line.split()) for line in window.stdout], daemon=True).start()
        places = {}
        for _ in range(2):
            try:
                name, x, y = lines.get(timeout=15)
            except queue.Empty:
                self.fail("the GTK 4 window did not show")
            places[name] = (int(x), int(y))
        # What is under the pointer once the window has drawn itself.
        desktop = self.compositor.background.rgb
        self.assertTrue(wait_until(lambda: self.compositor.settled_background() and
                                   self.compositor.background.rgb != desktop, 10),
                        "the GTK 4 window did not draw itself, or kept changing")
        text = compositor_frames.theme_cursor(USER_THEME, "text", SIZE, self.icon_folders)
        self.assert_shows(self.moons(), "the Moon over a GTK 4 window", place=places["area"])
        self.assert_shows([text], "the user's I-beam over a GTK 4 entry", place=places["entry"])
        program.send_signal(signal.SIGTERM)
        self.assertEqual(self.end(program)[0], 0)
        self.assert_shows([self.arrow], "the user's arrow over a GTK 4 window after SIGTERM", place=places["area"])


@unittest.skipUnless(shutil.which("mutter") and shutil.which("gst-launch-1.0") and shutil.which("pipewire"),
                     "needs mutter, pipewire and gstreamer (scripts/install-deps.sh)")
class Mutter(GSettingsDesktop):
    def test_the_moon_while_it_runs_and_the_users_arrow_after_every_way_out(self):
        self.check_every_way_out()

    def test_with_no_theme_the_frames_show_the_users_arrow(self):
        self.check_no_theme()

    def test_over_a_gtk4_window_the_moon_and_the_users_text_cursor_then_the_users_arrow(self):
        # GTK 4.8 draws its own cursors and looks only in the theme's own
        # cursors/ folder, never through Inherits=: the Moon's themes carry
        # every shape of the user's.
        self.check_gtk4_window()


class PlasmaDesktop(FramesSession):
    """The user's theme in kcminputrc, as Plasma keeps it; no Plasma tool
    here (kwin-wayland alone), so the program writes the file and tells KWin
    through KGlobalSettings."""

    def set_users_theme(self, name):
        os.makedirs(os.path.join(self.home, ".config"), exist_ok=True)
        with open(os.path.join(self.home, ".config", "kcminputrc"), "w", encoding="utf-8") as f:
            f.write("[Mouse]\ncursorTheme=%s\n" % name)

    def make_compositor(self):
        return compositor_frames.KWinVirtual(self.session)


@unittest.skipUnless(shutil.which("kwin_wayland"), "needs kwin-wayland (scripts/install-deps.sh)")
class KWin(PlasmaDesktop):
    def test_the_moon_while_it_runs_and_the_users_arrow_after_every_way_out(self):
        self.check_every_way_out()

    def test_with_no_theme_the_frames_show_the_users_arrow(self):
        self.check_no_theme()


class Trixie:
    """The compositors of Debian 13 in chroots that trixie_chroot.sh makes (and
    keeps), the program built here run inside unchanged."""

    desktop = None
    ways_out = (("終了 in the tray", "tray", 0), ("SIGTERM", signal.SIGTERM, 0), ("kill -9", signal.SIGKILL, -9))

    def root(self):
        made = subprocess.run(["bash", os.path.join(os.path.dirname(os.path.abspath(__file__)), "trixie_chroot.sh"),
                               self.desktop], capture_output=True, text=True)
        if made.returncode == 3:
            self.skipTest("no Debian 13 chroot for %s: %s" % (self.desktop, made.stderr.strip()))
        self.assertEqual(made.returncode, 0, made.stderr)
        root = compositor_frames.Chroot(made.stdout.strip(), os.path.realpath(BIN))
        # A library the program came to need since: said plainly, not as the
        # program's failure to start.
        linked = subprocess.run(root.command(["ldd", PROGRAM]), capture_output=True, text=True)
        missing = [line.split()[0] for line in linked.stdout.splitlines() if "not found" in line]
        self.assertEqual(missing, [], "the %s chroot lacks what the program loads: add the packages to "
                                      "trixie_chroot.sh" % self.desktop)
        return root

    def test_the_moon_while_it_runs_and_the_users_arrow_after_the_tray_sigterm_and_kill(self):
        self.check_every_way_out(self.ways_out)

    def test_with_no_theme_the_frames_show_the_users_arrow(self):
        self.check_no_theme()


@unittest.skipUnless(os.geteuid() == 0, "needs root to make and enter the chroot")
class TrixieMutter(Trixie, GSettingsDesktop):
    desktop = "mutter"

    def make_compositor(self):
        return compositor_frames.Mutter48(self.session)

    def test_over_a_gtk4_window_the_moon_and_the_users_text_cursor_then_the_users_arrow(self):
        # GTK 4.18 hands mutter the shapes' names (cursor-shape protocol).
        self.check_gtk4_window()


@unittest.skipUnless(os.geteuid() == 0, "needs root to make and enter the chroot")
class TrixieKWin(Trixie, PlasmaDesktop):
    desktop = "kwin"

    def make_compositor(self):
        return compositor_frames.KWinX11Windowed(self.session, PROBE)


class SwayDesktop(FramesSession):
    """The user's theme in their sway config, as sway users keep it."""

    def set_users_theme(self, name):
        self.config = os.path.join(self.home, ".config", "sway", "config")
        os.makedirs(os.path.dirname(self.config), exist_ok=True)
        with open(self.config, "w", encoding="utf-8") as f:
            f.write("output HEADLESS-1 resolution 800x600\nxwayland disable\nseat * xcursor_theme %s %d\n" % (
                name, SIZE))

    def make_compositor(self):
        return compositor_frames.SwayHeadless(self.session, self.config)


@unittest.skipUnless(os.geteuid() == 0, "needs root to make and enter the chroot")
class TrixieSway(Trixie, SwayDesktop):
    desktop = "sway"


if __name__ == "__main__":
    unittest.main()
