"""The theme mode on a real GSettings (dconf) and, where it runs, a real
sway: the desktop's cursor theme follows the Moon, every other shape stays the
user's, and the user's own theme comes back after every way out."""
import json
import os
import shutil
import select
import signal
import subprocess
import tempfile
import threading
import time
import unittest

from e2e_session import (BIN, PROBE, PROGRAM, SIZE, WAIT, Session, copy_for_user, expected_phase, kill_at_once,
                         wait_until)

USER_THEME = "DMZ-White"  # from dmz-cursor-theme


class ThemeSession(Session):
    """A private HOME and a session bus of its own, so that dconf-service (which
    the bus starts on the first write) keeps its database there."""

    def setUp(self):
        super().setUp()
        self.home = self.env["HOME"]
        env = {k: v for k, v in self.env.items() if not k.startswith("XDG_") and k != "DBUS_SESSION_BUS_ADDRESS"}
        env.update(HOME=self.home, XDG_CURRENT_DESKTOP="GNOME")
        bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address"], env=env,
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.processes.append(bus)
        self.bus = bus
        env["DBUS_SESSION_BUS_ADDRESS"] = bus.stdout.readline().strip()
        self.env = env
        # On Wayland, where this is the only way; no X display for the program.
        self.wayland = {k: v for k, v in env.items() if k != "DISPLAY"}
        self.wayland.update(WAYLAND_DISPLAY="wayland-quillomere-test", XDG_SESSION_TYPE="wayland")
        self.set_theme(USER_THEME)

    def gsettings(self, *args):
        return subprocess.run(["gsettings", *args], env=self.env, capture_output=True, text=True,
                              check=True).stdout.strip()

    def theme(self):
        return self.gsettings("get", "org.gnome.desktop.interface", "cursor-theme").strip("'")

    def set_theme(self, name):
        self.gsettings("set", "org.gnome.desktop.interface", "cursor-theme", name)

    def wait_for_theme(self, wanted, what):
        deadline = time.monotonic() + 5
        while time.monotonic() < deadline:
            if self.theme() in wanted:
                return self.theme()
            time.sleep(0.05)
        self.fail("%s: the desktop's theme is %s, not %s" % (what, self.theme(), " or ".join(wanted)))

    def moon_themes(self):
        """The Moon's theme for now, and for a band boundary just passed."""
        return ["quillomere-" + expected_phase()[0] for _ in range(2)]

    def shape(self, theme, shape, other, of=False):
        command = "theme-shape-of" if of else "theme-shape"
        return subprocess.run([PROBE, command, theme, shape, str(SIZE), other], env=self.env).returncode

    def start(self, *options):
        return self.start_program(env=self.wayland) if not options else self.spawn(
            [PROGRAM, *options], env=self.wayland, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)


class GSettingsTheme(ThemeSession):
    def test_the_desktops_theme_is_the_moon_with_the_users_shapes_and_size(self):
        size = self.gsettings("get", "org.gnome.desktop.interface", "cursor-size")
        program = self.start()
        moon = self.wait_for_theme(self.moon_themes(), "after the start")
        picture = os.path.join(BIN, "cursors", moon[len("quillomere-"):])
        # Loaded as toolkits load them: the Moon under the arrow names, the
        # user's theme for every other shape.
        for shape in ("left_ptr", "default", "arrow"):
            self.assertEqual(self.shape(moon, shape, picture), 0, shape)
        for shape in ("xterm", "hand2", "watch"):
            self.assertEqual(self.shape(moon, shape, USER_THEME, of=True), 0, shape)
        self.assertEqual(self.gsettings("get", "org.gnome.desktop.interface", "cursor-size"), size)
        self.assertIn("desktop's cursor theme", program.stderr.readline())
        program.send_signal(signal.SIGTERM)
        self.assertEqual(self.end_program(program)[0], 0)
        self.assertEqual(self.theme(), USER_THEME)

    def test_the_users_theme_comes_back_after_every_way_out(self):
        for sent, status in ((signal.SIGTERM, 0), (signal.SIGINT, 0), (signal.SIGHUP, 0), (signal.SIGKILL, -9)):
            with self.subTest(signal=sent.name):
                program = self.start()
                self.wait_for_theme(self.moon_themes(), "running")
                program.send_signal(sent)
                self.assertEqual(self.end_program(program)[0], status)
                # After kill -9 the guard puts it back.
                self.wait_for_theme([USER_THEME], "after " + sent.name)

    def test_a_kill_of_both_is_mended_by_the_next_start(self):
        program = self.start()
        self.wait_for_theme(self.moon_themes(), "running")
        # The guard is a child of the program, in a process group of its own.
        children = subprocess.run(["pgrep", "-P", str(program.pid)], capture_output=True, text=True).stdout.split()
        self.assertTrue(children, "no guard")
        kill_at_once(*children, program.pid)
        program.wait()
        time.sleep(0.5)
        self.assertTrue(self.theme().startswith("quillomere-"), "nothing was left to mend: " + self.theme())
        again = self.start()
        # The desktop names the Moon already: its bus name says this copy is
        # up, with its signals its own, before it is asked to end.
        self.assertTrue(wait_until(lambda: "true" in subprocess.run(
            ["gdbus", "call", "--session", "--dest", "org.freedesktop.DBus", "--object-path", "/org/freedesktop/DBus",
             "--method", "org.freedesktop.DBus.NameHasOwner", "org.quillomere.Quillomere"],
            env=self.env, capture_output=True, text=True).stdout, 10), "the next start took no bus name")
        self.wait_for_theme(self.moon_themes(), "the next start")
        again.send_signal(signal.SIGTERM)
        self.assertEqual(self.end_program(again)[0], 0)
        self.assertEqual(self.theme(), USER_THEME, "the saved theme, not one of the Moon's")

    def test_a_theme_picked_while_it_runs_is_kept_under_the_moon_and_restored(self):
        program = self.start()
        moon = self.wait_for_theme(self.moon_themes(), "running")
        self.set_theme("Adwaita")
        self.wait_for_theme(self.moon_themes(), "the Moon back over the new pick")
        with open(os.path.join(self.home, ".icons", moon, "index.theme"), encoding="utf-8") as f:
            self.assertIn("Inherits=Adwaita\n", f.read())
        program.send_signal(signal.SIGTERM)
        self.assertEqual(self.end_program(program)[0], 0)
        self.assertEqual(self.theme(), "Adwaita")

    def test_no_theme_and_remove_themes(self):
        program = self.start("--no-theme")
        time.sleep(1.5)
        self.assertEqual(self.theme(), USER_THEME)
        program.send_signal(signal.SIGTERM)
        self.assertEqual(self.end_program(program)[0], 0)
        program = self.start()
        self.wait_for_theme(self.moon_themes(), "running")
        program.send_signal(signal.SIGTERM)
        self.end_program(program)
        subprocess.run([PROGRAM, "--remove-themes"], env=self.env, check=True)
        left = [name for name in os.listdir(os.path.join(self.home, ".icons")) if name.startswith("quillomere-")]
        self.assertEqual(left, [])

    def stderr_lines_until(self, program, wanted, timeout=5.0):
        """The program's stderr until a line holds `wanted`, never waiting
        past the timeout (a missing line must fail, not hang). Read from the
        descriptor itself, so what comes later is left for communicate()."""
        text, deadline = b"", time.monotonic() + timeout
        fd = program.stderr.fileno()
        while wanted.encode() not in text:
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([fd], [], [], left)[0]:
                self.fail("no line with %r on stderr: %r" % (wanted, text))
            chunk = os.read(fd, 4096)
            if not chunk:
                self.fail("stderr ended with no line with %r: %r" % (wanted, text))
            text += chunk
        return text.decode(errors="replace")

    def test_icon_folders_that_cannot_be_written(self):
        # A file where a folder should be stops root too.
        cases = [
            # (the folder, the line, the theme while it runs)
            (os.path.join(".local", "share", "icons"), "cannot be written", lambda: [USER_THEME]),
            (".icons", "no links to the Moon's cursor themes", self.moon_themes),
        ]
        for folder, line, while_running in cases:
            with self.subTest(folder=folder):
                path = os.path.join(self.home, folder)
                shutil.rmtree(path, ignore_errors=True)
                os.makedirs(os.path.dirname(path), exist_ok=True)
                open(path, "w").close()
                program = self.start()
                self.stderr_lines_until(program, line)
                time.sleep(1.2)
                self.assertIsNone(program.poll())
                self.assertIn(self.theme(), while_running())
                program.send_signal(signal.SIGTERM)
                self.assertEqual(self.end_program(program)[0], 0)
                self.assertEqual(self.theme(), USER_THEME)
                os.remove(path)


class HyprlandWritesGnomesKey(ThemeSession):
    """Hyprland is not in Debian: its tool is faked by a script that does
    what Hyprland does with each theme it loads (cursor:sync_gsettings_theme):
    it writes GNOME's key, on the real dconf."""

    def test_gnomes_key_comes_back_as_it_was_set_or_unset(self):
        folder = os.path.join(self.home, "bin")
        os.makedirs(folder)
        log = os.path.join(self.home, "hyprctl.log")
        with open(os.path.join(folder, "hyprctl"), "w") as f:
            f.write('#!/bin/sh\necho "$*" >> %s\n[ "$1" = setcursor ] && '
                    'exec gsettings set org.gnome.desktop.interface cursor-theme "$2"\n' % log)
        os.chmod(os.path.join(folder, "hyprctl"), 0o755)
        env = dict(self.wayland, HYPRLAND_INSTANCE_SIGNATURE="test", XCURSOR_THEME=USER_THEME,
                   PATH=folder + ":" + self.wayland.get("PATH", "/usr/bin:/bin"))
        for before in (USER_THEME, None):
            with self.subTest(before=before):
                if before is None:
                    self.gsettings("reset", "org.gnome.desktop.interface", "cursor-theme")
                else:
                    self.set_theme(before)
                program = self.start_program(env=env)
                self.wait_for_theme(self.moon_themes(), "Hyprland's copy of the Moon's theme")
                program.send_signal(signal.SIGTERM)
                self.assertEqual(self.end_program(program)[0], 0)
                with open(log) as f:
                    self.assertEqual(f.read().splitlines()[-1], "setcursor %s %d" % (USER_THEME, SIZE))
                user_value = subprocess.run(["dconf", "read", "/org/gnome/desktop/interface/cursor-theme"],
                                            env=self.env, capture_output=True, text=True).stdout.strip()
                self.assertEqual(user_value, "" if before is None else "'%s'" % before)


class ToolkitFollows(ThemeSession):
    """A running GTK 3 program loads the Moon's theme when XSETTINGS names it,
    as a desktop's settings daemon does when the theme setting changes: the
    layout of the themes is one toolkits find."""

    def test_a_running_gtk_program_switches_to_the_moon_theme_live(self):
        # The program writes the themes (and sets them) on its own start.
        program = self.start()
        moon = self.wait_for_theme(self.moon_themes(), "running")
        program.send_signal(signal.SIGTERM)
        self.assertEqual(self.end_program(program)[0], 0)

        config = os.path.join(self.dir, "xsettingsd.conf")

        def serve(theme):
            with open(config, "w", encoding="utf-8") as f:
                f.write('Gtk/CursorThemeName "%s"\nGtk/CursorThemeSize %d\n' % (theme, SIZE))

        serve("Adwaita")
        daemon = self.spawn(["xsettingsd", "-c", config], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(0.5)
        gtk = self.spawn(["/usr/bin/python3", os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                                         "gtk_cursor_window.py")],
                         stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        centres = {}
        for _ in range(2):
            kind, x, y = gtk.stdout.readline().split()
            centres[kind] = (int(x), int(y))

        def shows(kind, *check):
            # The server draws a changed cursor when the pointer next enters
            # the window: out to the root and back, until the check holds or
            # time is up.
            x, y = centres[kind]
            deadline = time.monotonic() + 5
            while True:
                self.probe("warp", 1, 1)
                self.probe("warp", x, y)
                if self.probe(*check).returncode == 0 or time.monotonic() > deadline:
                    return self.probe(*check).returncode
                time.sleep(0.1)

        self.assertEqual(shows("area", "matches-shape", "Adwaita", "default", SIZE), 0, "before")
        serve(moon)
        daemon.send_signal(signal.SIGHUP)
        picture = os.path.join(BIN, "cursors", moon[len("quillomere-"):])
        self.assertEqual(shows("area", "matches", picture, SIZE), 0,
                         "the Moon over the running GTK window: " + self.probe("read").stdout)
        self.assertEqual(shows("entry", "matches-shape", USER_THEME, "text", SIZE), 0,
                         "the user's text cursor through Inherits: " + self.probe("read").stdout)
        gtk.stdin.close()


class OnX11(ThemeSession):
    def test_off_by_default_on_x11_and_both_with_theme(self):
        # A settings daemon owns XSETTINGS, as on every desktop that has one:
        # the desktop's own setting is the way, and the daemon keeps it.
        config = os.path.join(self.dir, "xsettingsd.conf")
        with open(config, "w", encoding="utf-8") as f:
            f.write('Gtk/CursorThemeName "%s"\n' % USER_THEME)
        self.spawn(["xsettingsd", "-c", config], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.assertTrue(wait_until(lambda: self.probe("owner", "_XSETTINGS_S0").returncode == 0))
        daemon = self.probe("owner", "_XSETTINGS_S0").stdout
        program = self.start_program(env=self.env)
        self.wait_for_moon()
        self.assertEqual(self.theme(), USER_THEME, "X11 without --theme leaves the desktop's theme alone")
        program.send_signal(signal.SIGTERM)
        self.assertEqual(self.end_program(program)[0], 0)
        program = self.spawn([PROGRAM, "--theme"], env=self.env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                             text=True)
        self.wait_for_moon()
        self.wait_for_theme(self.moon_themes(), "with --theme")
        self.assertEqual(self.probe("owner", "_XSETTINGS_S0").stdout, daemon, "the daemon's selection taken")
        program.send_signal(signal.SIGTERM)
        self.assertEqual(self.end_program(program)[0], 0)
        self.assertEqual(self.theme(), USER_THEME)


class SettingsDaemonOnX11(ThemeSession):
    """X11 with --theme where a settings daemon publishes the desktop's theme
    as XSETTINGS (xsettingsd, told of every change a moment after dconf has
    it, as a desktop's settings daemon is) and no XCURSOR_THEME names the
    user's: after every way out the X11 arrows are the user's again, put back
    from the theme the setting stands for, never from the Moon's the daemon
    still publishes."""

    LAG = 0.3  # seconds the daemon takes to publish a change

    def setUp(self):
        super().setUp()
        self.program_env = {k: v for k, v in self.env.items() if k != "XCURSOR_THEME"}
        self.config = os.path.join(self.dir, "xsettingsd.conf")
        self.publish(self.theme())
        self.daemon = self.spawn(["xsettingsd", "-c", self.config], stdout=subprocess.DEVNULL,
                                 stderr=subprocess.DEVNULL)
        self.assertTrue(wait_until(lambda: self.probe("owner", "_XSETTINGS_S0").returncode == 0), "no xsettingsd")
        monitor = self.spawn(["gsettings", "monitor", "org.gnome.desktop.interface", "cursor-theme"],
                             stdout=subprocess.PIPE, text=True)
        threading.Thread(target=self.follow, args=(monitor.stdout,), daemon=True).start()

    def publish(self, theme):
        with open(self.config, "w", encoding="utf-8") as f:
            f.write('Gtk/CursorThemeName "%s"\nGtk/CursorThemeSize %d\n' % (theme, SIZE))

    def follow(self, lines):
        for line in lines:
            time.sleep(self.LAG)
            if self.daemon.poll() is not None:
                return  # the test has ended
            self.publish(line.split(":", 1)[1].strip().strip("'"))
            self.daemon.send_signal(signal.SIGHUP)

    def published(self):
        with open(self.config, encoding="utf-8") as f:
            return f.read().split('"')[1]

    def test_the_x11_arrows_are_the_users_after_every_way_out(self):
        centres = self.probe_windows()
        before = self.pictures(centres)
        for way in ("SIGTERM", "--quit", "kill -9"):
            with self.subTest(way=way):
                program = self.spawn([PROGRAM, "--theme"], env=self.program_env, stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE, text=True)
                self.wait_for_moon()
                self.wait_for_theme(self.moon_themes(), "running")
                self.assertTrue(wait_until(lambda: self.published().startswith("quillomere-"), timeout=WAIT))
                self.end_by(way, program, env=self.program_env)
                self.wait_for_theme([USER_THEME], "after " + way)
                self.assertTrue(wait_until(lambda: self.published() == USER_THEME, timeout=WAIT))
                self.assert_as_before(centres, before, "the user's arrows after " + way)

    def test_a_guard_told_no_theme_waits_for_the_daemon_to_publish_the_users(self):
        centres = self.probe_windows()
        arrows = {kind: centres[kind] for kind in ("named", "font")}
        # A kill of both leaves the desktop on the Moon's theme, with the
        # user's setting saved.
        program = self.spawn([PROGRAM, "--theme"], env=self.program_env, stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE, text=True)
        self.wait_for_moon()
        self.wait_for_theme(self.moon_themes(), "running")
        kill_at_once(self.guard_of(program), program.pid)
        self.end_program(program)
        self.assertTrue(wait_until(lambda: self.published().startswith("quillomere-"), timeout=WAIT))
        # A copy without the theme mode knows no theme of the user's: killed,
        # its guard puts the setting back from the record, then the arrows
        # from the theme the daemon publishes once it has followed.
        program = self.spawn([PROGRAM], env=self.program_env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                             text=True)
        self.wait_for_moon()
        guard = self.guard_of(program)
        program.kill()
        self.assertEqual(self.end_program(program)[0], -9)
        self.assertTrue(wait_until(lambda: self.ended(guard)), "the guard did not end")
        self.assertEqual(self.theme(), USER_THEME)
        # (The root keeps an arrow: the run killed with its guard left it one.)
        self.assert_everywhere(arrows, self.shows_theme_arrow, "the user's arrow after the guard")

    def test_the_setting_comes_back_when_the_x_server_goes(self):
        program = self.spawn([PROGRAM, "--theme"], env=self.program_env, stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE, text=True)
        self.wait_for_moon()
        self.wait_for_theme(self.moon_themes(), "running")
        self.xvfb.terminate()
        self.xvfb.wait()
        status, err = self.end_program(program)
        self.assertEqual(status, 0, err)
        self.assertIn("the connection to the X server is gone", err)
        self.assertEqual(self.theme(), USER_THEME, err)

    def test_the_x_server_and_the_bus_gone_the_status_says_so_and_the_record_stays(self):
        program = self.spawn([PROGRAM, "--theme"], env=self.program_env, stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE, text=True)
        self.wait_for_moon()
        self.wait_for_theme(self.moon_themes(), "running")
        guard = self.guard_of(program)
        # A logout: the session bus (and dconf with it) first, then the X server.
        self.bus.kill()
        self.bus.wait()
        self.xvfb.terminate()
        self.xvfb.wait()
        status, err = self.end_program(program)
        self.assertEqual(status, 1, err)
        self.assertTrue(wait_until(lambda: self.ended(guard)), "the guard did not end")
        record = os.path.join(self.home, ".local", "state", "quillomere", "cursor-theme")
        self.assertTrue(os.path.exists(record), err)
        # The next session's bus: the record puts the user's setting back.
        bus = self.spawn(["dbus-daemon", "--session", "--nofork", "--print-address"], stdout=subprocess.PIPE,
                         stderr=subprocess.DEVNULL, text=True)
        self.env["DBUS_SESSION_BUS_ADDRESS"] = bus.stdout.readline().strip()
        self.assertTrue(self.theme().startswith("quillomere-"), "nothing was left to finish")
        restore = subprocess.run([PROGRAM, "--restore-theme"], env=self.env, capture_output=True, text=True,
                                 timeout=15)
        self.assertEqual(restore.returncode, 0, restore.stderr)
        self.assertEqual(self.theme(), USER_THEME)
        self.assertFalse(os.path.exists(record))


class Sway(unittest.TestCase):
    """sway, headless, as an unprivileged user of the test's own (sway refuses
    root): it takes the theme through its IPC and loads it."""

    USER = "quillomere-test"

    def setUp(self):
        if shutil.which("sway") is None or os.geteuid() != 0:
            self.skipTest("needs sway and root to make the test user")
        if subprocess.run(["id", self.USER], capture_output=True).returncode != 0:
            subprocess.run(["useradd", "--create-home", "--shell", "/bin/sh", self.USER], check=True)
        self.home = subprocess.run(["getent", "passwd", self.USER], capture_output=True, text=True,
                                   check=True).stdout.split(":")[5]
        subprocess.run(["rm", "-rf", os.path.join(self.home, ".icons"), os.path.join(self.home, ".local")])
        self.runtime = tempfile.mkdtemp(prefix="quillomere-sway-")
        shutil.chown(self.runtime, self.USER)
        os.chmod(self.runtime, 0o700)
        self.addCleanup(shutil.rmtree, self.runtime, True)
        config = os.path.join(self.runtime, "config")
        with open(config, "w", encoding="utf-8") as f:
            f.write("output HEADLESS-1 resolution 800x600\n")
        shutil.chown(config, self.USER)
        self.log = open(os.path.join(self.runtime, "sway.log"), "w+", encoding="utf-8")
        self.addCleanup(self.log.close)
        self.env = {"HOME": self.home, "XDG_RUNTIME_DIR": self.runtime, "PATH": "/usr/bin:/bin",
                    "WLR_BACKENDS": "headless", "WLR_LIBINPUT_NO_DEVICES": "1", "WLR_RENDERER": "pixman"}
        self.sway = subprocess.Popen(["runuser", "-u", self.USER, "--", "env", "-i",
                                      *("%s=%s" % kv for kv in self.env.items()), "sway", "-d", "-c", config],
                                     stdout=self.log, stderr=subprocess.STDOUT)
        self.addCleanup(self.stop, self.sway)
        deadline = time.monotonic() + 10
        while not self.sockets() and time.monotonic() < deadline:
            time.sleep(0.05)
        self.assertTrue(self.sockets(), "sway did not start: " + self.read_log())
        self.env.update(SWAYSOCK=self.sockets()[0], WAYLAND_DISPLAY="wayland-1")

    def sockets(self):
        return [os.path.join(self.runtime, n) for n in os.listdir(self.runtime) if n.startswith("sway-ipc.")]

    def stop(self, process):
        if process.poll() is None:
            process.terminate()
        process.wait(timeout=10)

    def read_log(self):
        self.log.flush()
        with open(self.log.name, encoding="utf-8", errors="replace") as f:
            return f.read()

    def as_user(self, *args, **kwargs):
        return subprocess.Popen(["runuser", "-u", self.USER, "--", "env", "-i",
                                 *("%s=%s" % kv for kv in self.env.items()), *args], **kwargs)

    def wait_in_log(self, text, what):
        deadline = time.monotonic() + 5
        while text not in self.read_log() and time.monotonic() < deadline:
            time.sleep(0.05)
        self.assertIn(text, self.read_log(), what)

    def outputs_and_workspaces(self):
        """What the nudge must leave as it was: each output's mode, power and
        workspace, and the workspaces with their windows."""
        def ask(kind):
            return json.loads(self.as_user("swaymsg", "-r", "-t", kind, stdout=subprocess.PIPE,
                                           text=True).communicate(timeout=10)[0])
        outputs = [(o["name"], o["current_mode"], o.get("dpms"), o["current_workspace"]) for o in ask("get_outputs")]
        return outputs, [(w["name"], w["output"], w["focused"]) for w in ask("get_workspaces")]

    def test_a_screen_the_user_turned_off_stays_off(self):
        # A second output, turned off; the first stays on.
        self.as_user("swaymsg", "create_output", stdout=subprocess.DEVNULL).wait(timeout=10)
        self.as_user("swaymsg", "output HEADLESS-2 disable", stdout=subprocess.DEVNULL).wait(timeout=10)
        before = self.outputs_and_workspaces()
        self.assertIn("Turning off output HEADLESS-2", self.read_log())
        program = self.as_user(copy_for_user(self.runtime, self.USER), stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
        self.addCleanup(self.stop, program)
        self.wait_in_log("Handling command 'seat * xcursor_theme \"quillomere-", "the theme through the IPC")
        self.wait_in_log("Handling command 'output \"HEADLESS-1\" dpms on'", "the nudge where the screen is on")
        time.sleep(0.5)
        # (Headless sway 1.7 still calls a disabled output active with its
        # power on, so the test reads what sway did, not what it reports.)
        log = self.read_log()
        self.assertNotIn("Turning on output HEADLESS-2", log[log.index("Turning off output HEADLESS-2"):])
        self.assertEqual(self.outputs_and_workspaces(), before)

    def test_sway_takes_the_moon_theme_through_its_ipc_and_loads_it(self):
        before = self.outputs_and_workspaces()
        program = self.as_user(copy_for_user(self.runtime, self.USER), stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
        self.addCleanup(self.stop, program)
        moon = "quillomere-" + expected_phase()[0]
        self.wait_in_log("Handling command 'seat * xcursor_theme \"quillomere-", "the theme through the IPC")
        # sway 1.7 loads a seat's new theme only at an output event: the
        # program gives it one, on the outputs that are on.
        self.wait_in_log("Loaded cursor theme 'quillomere-", "sway loads the Moon's theme")
        self.assertEqual(self.outputs_and_workspaces(), before, "the outputs and workspaces as they were")
        self.assertTrue(moon in self.read_log() or "quillomere-" + expected_phase()[0] in self.read_log())
        # To the program itself, not to runuser in front of it.
        subprocess.run(["pkill", "-TERM", "-u", self.USER, "-x", "quillomere"], check=True)
        self.assertEqual(program.wait(timeout=10), 0)
        self.wait_in_log("Handling command 'seat * xcursor_theme \"default\" 24'", "the user's theme back")
        log = self.read_log()
        self.assertIn("Loaded cursor theme 'default'", log[log.index("xcursor_theme \"default\""):],
                      "sway loads the user's theme again")


if __name__ == "__main__":
    unittest.main()
