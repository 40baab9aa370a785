"""The theme mode never loses, strands or hangs on the user's things: their
files under the Moon's names, their cursor setting (set, unset or empty),
the saved record of it, and the program's own way out.

Each case runs against the real part: dconf-service and xfconfd on a bus of
the test's own (no service is started behind the test's back: it starts and
stops them itself), a headless sway as a user of the test's own; only what
Debian cannot give is faked (a sway socket that never answers, Plasma's
tool). No X display: the program runs as on a Wayland session, where the
theme is its only way."""
import hashlib
import os
import pwd
import shutil
import signal
import socket
import struct
import subprocess
import tempfile
import threading
import time
import unittest

import dbus

from e2e_session import PROBE, PROGRAM, SIZE, copy_for_user, ended, expected_phase, kill_at_once, wait_until

USER_THEME = "DMZ-White"  # from dmz-cursor-theme
DEFAULT_THEME = "Adwaita"  # the schema's default for a key never set
DCONF_KEY = "/org/gnome/desktop/interface/cursor-theme"
DCONF_SERVICE = "/usr/libexec/dconf-service"
XFCONFD = "/usr/lib/x86_64-linux-gnu/xfce4/xfconf/xfconfd"
BUS_NAME = "org.quillomere.Quillomere"
RECORD_HEADER = b"quillomere cursor setting 1\n"
ENDS = 15  # seconds within which a program told to end has ended, or it hangs

# A bus with no service folders: nothing is activated that the test did not start.
BUS_CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=%s</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""


def moon_names():
    """The Moon's theme for now, and for a band boundary just passed."""
    return {"quillomere-" + expected_phase()[0] for _ in range(2)}


def all_moon_names():
    return ["quillomere-default"] + ["quillomere-moon%d" % n for n in range(1, 21)]


def children_of(pid):
    found = []
    for task in os.listdir("/proc/%d/task" % pid):
        with open("/proc/%d/task/%s/children" % (pid, task), encoding="utf-8") as f:
            found += [int(child) for child in f.read().split()]
    return found


def control_bytes(data):
    """The raw control bytes in a program's stderr (a newline is fine)."""
    return sorted({b for b in data if (b < 0x20 and b != 0x0A) or b == 0x7F})


def snapshot(*tops):
    """Everything under the given paths, links not followed: type, mode,
    contents or target. Equal snapshots: nothing there was changed."""
    seen = {}

    def visit(path):
        st = os.lstat(path)
        if os.path.islink(path):
            seen[path] = ("link", os.readlink(path))
        elif os.path.isdir(path):
            seen[path] = ("folder", st.st_mode)
            for name in sorted(os.listdir(path)):
                visit(os.path.join(path, name))
        else:
            with open(path, "rb") as f:
                seen[path] = ("file", st.st_mode, hashlib.sha256(f.read()).hexdigest())

    for top in tops:
        if os.path.lexists(top):
            visit(top)
    return seen


class PrivateDesktop(unittest.TestCase):
    """A private HOME and XDG folders, a bus of the test's own and the
    desktop's settings daemon on it; the program as on Wayland."""

    DESKTOP = "GNOME"

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="quillomere-safety-")
        self.addCleanup(shutil.rmtree, self.dir, True)
        self.started = []
        self.addCleanup(self.stop_all)
        self.home = self.path("home")
        self.data = self.path("data")
        self.state = self.path("state")
        self.runtime = self.path("runtime")
        for folder in (self.home, self.data, self.state, self.runtime, self.path("config"), self.path("cache")):
            os.makedirs(folder)
        os.chmod(self.runtime, 0o700)
        self.record = os.path.join(self.state, "quillomere", "cursor-theme")
        self.env = {"PATH": "/usr/bin:/bin", "HOME": self.home, "XDG_CONFIG_HOME": self.path("config"),
                    "XDG_DATA_HOME": self.data, "XDG_STATE_HOME": self.state, "XDG_RUNTIME_DIR": self.runtime,
                    "XDG_CACHE_HOME": self.path("cache"), "XDG_CONFIG_DIRS": "/etc/xdg", "GSETTINGS_BACKEND": "dconf",
                    "XDG_CURRENT_DESKTOP": self.DESKTOP, "LANG": "C.UTF-8", "TZ": "UTC", "XCURSOR_SIZE": str(SIZE)}
        for name in ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"):
            if name in os.environ:
                self.env[name] = os.environ[name]
        self.buses = 0
        self.start_bus()
        self.start_daemon()

    def path(self, *parts):
        return os.path.join(self.dir, *parts)

    def stop_all(self):
        for process in reversed(self.started):
            if process.poll() is None:
                process.kill()
            process.wait()
            for stream in (process.stdout, process.stderr):
                if stream:
                    stream.close()

    def spawn(self, args, env=None, **kwargs):
        kwargs.setdefault("stdout", subprocess.DEVNULL)
        kwargs.setdefault("stderr", subprocess.DEVNULL)
        process = subprocess.Popen(args, env=env or self.env, **kwargs)
        self.started.append(process)
        return process

    # The bus and the settings daemon.
    def start_bus(self):
        self.buses += 1
        config = self.path("bus-%d.conf" % self.buses)
        with open(config, "w", encoding="utf-8") as f:
            f.write(BUS_CONFIG % os.path.join(self.runtime, "bus-%d" % self.buses))
        self.bus = self.spawn(["dbus-daemon", "--config-file=" + config, "--nofork", "--print-address"],
                              stdout=subprocess.PIPE, text=True)
        self.env["DBUS_SESSION_BUS_ADDRESS"] = self.bus.stdout.readline().strip()
        self.connection = dbus.bus.BusConnection(self.env["DBUS_SESSION_BUS_ADDRESS"])

    def stop_bus(self):
        self.connection.close()
        self.bus.terminate()
        self.bus.wait()

    def owned(self, name):
        return bool(self.connection.name_has_owner(name))

    def start_daemon(self, keep=False):
        """dconf-service; the user's theme set, unless the database's is kept."""
        self.daemon = self.spawn([DCONF_SERVICE])
        self.assertTrue(wait_until(lambda: self.owned("ca.desrt.dconf"), 10), "dconf-service took no name")
        if not keep:
            self.set_theme(USER_THEME)

    def stop_daemon(self):
        self.daemon.terminate()
        self.daemon.wait()

    # GSettings as the desktop reads it.
    def gsettings(self, *args):
        return subprocess.run(["gsettings", *args], env=self.env, capture_output=True, text=True,
                              check=True).stdout.strip()

    def theme(self):
        return self.gsettings("get", "org.gnome.desktop.interface", "cursor-theme").strip("'")

    def user_value(self):
        """dconf's own value of the key: empty when the user never set it."""
        return subprocess.run(["dconf", "read", DCONF_KEY], env=self.env, capture_output=True, text=True,
                              check=True).stdout.strip()

    def set_theme(self, name):
        self.gsettings("set", "org.gnome.desktop.interface", "cursor-theme", name)

    def wait_for_theme(self, wanted, what):
        found = wait_until(lambda: self.theme() in wanted and self.theme(), 5)
        self.assertTrue(found, "%s: the desktop's theme is %s, not %s" % (what, self.theme(), " or ".join(wanted)))
        return found

    # The program.
    def wayland(self, **changes):
        env = dict(self.env, WAYLAND_DISPLAY="wayland-quillomere-test", XDG_SESSION_TYPE="wayland")
        env.update(changes)
        return env

    def start(self, *options, env=None):
        # A copy left running by a case that failed would refuse this one.
        for earlier in self.started:
            if hasattr(earlier, "stderr_file") and earlier.poll() is None:
                earlier.kill()
                earlier.wait()
        errors = open(self.path("stderr-%d" % len(self.started)), "w+b")
        self.addCleanup(errors.close)
        process = self.spawn([PROGRAM, *options], env=env or self.wayland(), stderr=errors)
        process.stderr_file = errors
        return process

    def stderr_of(self, process):
        process.stderr_file.flush()
        with open(process.stderr_file.name, "rb") as f:
            return f.read()

    def say(self, process):
        return self.stderr_of(process).decode("utf-8", "replace")

    def finish(self, process, sent=signal.SIGTERM):
        """Sends `sent` and waits for the end; fails where the program hangs."""
        if sent is not None:
            process.send_signal(sent)
        try:
            process.wait(timeout=ENDS)
        except subprocess.TimeoutExpired:
            process.kill()  # so that the next case is not refused as a second copy
            process.wait()
            self.fail("still running %d s after %s: %s" % (ENDS, sent and sent.name, self.say(process)))
        err = self.say(process)
        self.assertNotIn("AddressSanitizer", err)
        self.assertNotIn("runtime error", err)
        return process.returncode, err

    def run_program(self, *options, env=None):
        result = subprocess.run([PROGRAM, *options], env=env or self.wayland(), capture_output=True, timeout=60)
        self.assertNotIn(b"AddressSanitizer", result.stderr)
        return result

    def guard_of(self, process):
        """The guard: the program's child in a process group of its own."""
        found = wait_until(lambda: children_of(process.pid), 5)
        self.assertTrue(found, "no guard")
        return found[0]

    def wait_gone(self, pid, what="the guard"):
        self.assertTrue(wait_until(lambda: ended(pid), ENDS), "%s still runs" % what)

    def start_with_moon(self, env=None):
        program = self.start(env=env)
        moon = self.wait_for_theme(moon_names(), "after the start")
        return program, moon

    def crash_both(self):
        """The program and its guard killed at once: the desktop keeps one of
        the Moon's themes and the record is all that knows the user's."""
        program, moon = self.start_with_moon()
        guard = self.guard_of(program)
        kill_at_once(guard, program.pid)
        program.wait()
        self.wait_gone(guard)
        self.assertEqual(self.theme(), moon)
        return moon

    def record_text(self):
        with open(self.record, "rb") as f:
            return f.read()

    def write_record(self, data):
        """The record as given; None: no record at all."""
        if data is None:
            if os.path.exists(self.record):
                os.unlink(self.record)
            return
        os.makedirs(os.path.dirname(self.record), exist_ok=True)
        with open(self.record, "wb") as f:
            f.write(data)

    def moon_folder(self, name):
        return os.path.join(self.data, "icons", name)


class UsersFiles(PrivateDesktop):
    def test_the_users_folders_links_and_files_under_the_moons_names_stay_as_they_are(self):
        taken = [name for name in all_moon_names() if name not in moon_names()][:5]
        icons = os.path.join(self.home, ".icons")
        data_icons = os.path.join(self.data, "icons")
        mine = os.path.join(self.home, "mine")
        for folder in (icons, data_icons, os.path.join(mine, "foo", "cursors"), os.path.join(mine, "bar")):
            os.makedirs(folder)

        def write(path, text):
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)

        # A folder of the user's own, as a theme: index.theme, a cursor, notes.
        write(os.path.join(icons, taken[0], "index.theme"), "[Icon Theme]\nName=mine\nInherits=Adwaita\n")
        write(os.path.join(icons, taken[0], "cursors", "left_ptr"), "my own arrow")
        write(os.path.join(icons, taken[0], "NOTES.txt"), "keep me")
        # A link to a folder elsewhere, which must not be written through.
        write(os.path.join(mine, "foo", "index.theme"), "[Icon Theme]\nName=foo\n")
        write(os.path.join(mine, "foo", "cursors", "left_ptr"), "foo's arrow")
        os.symlink(os.path.join(mine, "foo"), os.path.join(icons, taken[1]))
        # Under the data folder: a regular file, a link, a folder without the mark.
        write(os.path.join(data_icons, taken[2]), "a file of mine")
        write(os.path.join(mine, "bar", "notes"), "bar's")
        os.symlink(os.path.join(mine, "bar"), os.path.join(data_icons, taken[3]))
        write(os.path.join(data_icons, taken[4], "index.theme"),
              "[Icon Theme]\nName=x\nComment=The Moon of now as the arrow, made by Quillomere; not really\n")
        users = [os.path.join(icons, taken[0]), os.path.join(icons, taken[1]), mine] + \
                [os.path.join(data_icons, name) for name in taken[2:]]
        before = snapshot(*users)

        program, moon = self.start_with_moon()
        self.assertEqual(snapshot(*users), before, "at start")
        status, err = self.finish(program)
        self.assertEqual(status, 0, err)
        self.assertEqual(self.theme(), USER_THEME)
        self.assertEqual(snapshot(*users), before, "at the exit")
        for name in taken:
            self.assertIn("named " + name, err, "each name taken by the user's is said")
        # The program's own theme: a real folder with its mark, and a link to it.
        with open(os.path.join(self.moon_folder(moon), "index.theme"), encoding="utf-8") as f:
            self.assertIn("X-Quillomere-Made-By=quillomere\n", f.read())
        self.assertEqual(os.readlink(os.path.join(icons, moon)), self.moon_folder(moon))

        result = self.run_program("--remove-themes")
        self.assertEqual(snapshot(*users), before, "with --remove-themes: " + result.stderr.decode())
        self.assertEqual(result.returncode, 1, "names left alone are said")
        for name in taken:
            self.assertIn(name, result.stderr.decode())
        left = [os.path.join(folder, name) for folder in (icons, data_icons) for name in all_moon_names()
                if os.path.lexists(os.path.join(folder, name)) and os.path.join(folder, name) not in users]
        self.assertEqual(left, [], "the program's own themes are removed")

    def test_icon_folders_that_are_links_are_not_written_through(self):
        # (the folder that is a link into the user's dotfiles, whether the Moon can still be shown)
        cases = [("the data icon folder", os.path.join(self.data, "icons"), False),
                 ("~/.icons", os.path.join(self.home, ".icons"), True)]
        for n, (case, folder, shown) in enumerate(cases):
            with self.subTest(link=case):
                dotfiles = os.path.join(self.home, "dotfiles-%d" % n, "icons")
                os.makedirs(os.path.join(dotfiles, "Mine", "cursors"))
                with open(os.path.join(dotfiles, "Mine", "index.theme"), "w", encoding="utf-8") as f:
                    f.write("[Icon Theme]\nName=Mine\n")
                os.symlink(dotfiles, folder)
                before = snapshot(dotfiles)
                program = self.start()
                if shown:
                    self.wait_for_theme(moon_names(), "with the themes in the data folder")
                else:
                    self.assertTrue(wait_until(lambda: "cannot be written" in self.say(program), 5),
                                    self.say(program))
                    self.assertEqual(self.theme(), USER_THEME)
                self.assertEqual(self.finish(program)[0], 0)
                self.assertEqual(self.theme(), USER_THEME)
                self.assertEqual(snapshot(dotfiles), before, "written through the link")
                self.assertEqual(self.run_program("--remove-themes").returncode, 0)
                self.assertEqual(snapshot(dotfiles), before, "removed through the link")
                os.unlink(folder)


class SavedSetting(PrivateDesktop):
    """The record of the user's setting: refused when it is not one the
    program wrote, kept until dconf reads the user's value back."""

    HOSTILE = [
        ("10 MB", RECORD_HEADER + b"gsettings-gnome\tset\t" + b"A" * (10 << 20) + b"\n"),
        ("binary", bytes(range(256)) * 64),
        ("control bytes in the name", RECORD_HEADER + b"gsettings-gnome\tset\tAd\x1b[31mwai\x00ta\x07\n"),
        ("a path out", RECORD_HEADER + b"gsettings-gnome\tset\t../../../../etc\n"),
        ("quotes", RECORD_HEADER + b"gsettings-gnome\tset\tAdwaita' \"x`\n"),
        ("not UTF-8", RECORD_HEADER + b"gsettings-gnome\tset\tAdw\xff\xfeita\n"),
    ]

    def assert_clean(self, err, what):
        self.assertEqual(control_bytes(err), [], "%s: raw control bytes on stderr: %r" % (what, err[-400:]))
        self.assertNotIn(b"CRITICAL", err, what)

    def assert_default_back(self, what):
        self.assertEqual(self.user_value(), "", what + ": the key is reset, not set")
        self.assertEqual(self.theme(), DEFAULT_THEME, what)

    def test_a_hostile_record_never_becomes_the_desktops_theme(self):
        for case, data in self.HOSTILE:
            with self.subTest(record=case):
                # As after a crash of both: the desktop shows one of ours.
                self.set_theme("quillomere-moon9")
                self.write_record(data)
                result = self.run_program("--restore-theme")
                self.assert_clean(result.stderr, "--restore-theme")
                self.assertIn(b"refused", result.stderr)
                self.assert_default_back("--restore-theme")

                self.set_theme("quillomere-moon9")
                self.write_record(data)
                program, moon = self.start_with_moon()
                for name in os.listdir(os.path.join(self.data, "icons")):
                    index = os.path.join(self.data, "icons", name, "index.theme")
                    self.assertLess(os.path.getsize(index), 4096, name)
                    with open(index, encoding="utf-8") as f:
                        self.assertIn("\nInherits=%s\n" % DEFAULT_THEME, f.read(), name)
                status, err = self.finish(program)
                self.assertEqual(status, 0)
                self.assert_clean(self.stderr_of(program), "the start")
                self.assert_default_back("after the exit")
                self.assertFalse(os.path.exists(self.record))

    def test_a_restore_dconf_did_not_take_keeps_the_record_for_the_next_try(self):
        cases = [("dconf stopped", "--restore-theme"), ("dconf stopped", "the next start"),
                 ("the bus gone", "--restore-theme"), ("the bus gone", "the next start")]
        for broken, mender in cases:
            with self.subTest(broken=broken, mended_by=mender):
                program, moon = self.start_with_moon()
                guard = self.guard_of(program)
                if broken == "the bus gone":
                    self.stop_bus()
                self.stop_daemon()
                status, err = self.finish(program)
                self.assertIn("stays saved", err)
                self.wait_gone(guard)  # it tries too, and fails too
                self.assertEqual(self.theme(), moon, "dconf was never told")
                self.assertIn(b"\ngsettings-gnome\tset\t%s\n" % USER_THEME.encode(), self.record_text())

                if broken == "the bus gone":
                    self.start_bus()
                self.start_daemon(keep=True)
                if mender == "--restore-theme":
                    result = self.run_program("--restore-theme")
                    self.assertEqual(result.returncode, 0, result.stderr)
                else:
                    program, _ = self.start_with_moon()
                    self.assertEqual(self.finish(program)[0], 0)
                self.assertEqual(self.theme(), USER_THEME)
                self.assertFalse(os.path.exists(self.record), "forgotten once dconf reads it back")

    def test_without_a_usable_record_no_moon_becomes_the_users(self):
        # Where the record cannot be kept, the desktop is not switched.
        def state_folder_a_file():
            with open(os.path.join(self.state, "quillomere"), "w", encoding="utf-8") as f:
                f.write("not a folder")

        def record_a_folder():
            os.makedirs(self.record)

        for case, make in (("the state folder is a file", state_folder_a_file),
                           ("the record is a folder", record_a_folder)):
            with self.subTest(case=case):
                shutil.rmtree(self.state)
                os.makedirs(self.state)
                make()
                program = self.start()
                self.assertTrue(wait_until(lambda: "cannot keep" in self.say(program), 5), self.say(program))
                time.sleep(1)
                self.assertEqual(self.theme(), USER_THEME, "switched with no record kept")
                self.assertEqual(self.finish(program)[0], 0)
                self.assertEqual(self.theme(), USER_THEME)
        shutil.rmtree(self.state)
        os.makedirs(self.state)

        # A record that says nothing usable while the desktop shows one of
        # ours: the desktop's own default comes back, never one of ours.
        for case, data in (("none", None), ("empty", b""),
                           ("naming one of ours", RECORD_HEADER + b"gsettings-gnome\tset\tquillomere-moon3\n")):
            with self.subTest(record=case, by="--restore-theme"):
                self.set_theme("quillomere-moon9")
                self.write_record(data)
                result = self.run_program("--restore-theme")
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assert_default_back(case)
            with self.subTest(record=case, by="the next start"):
                self.set_theme("quillomere-moon9")
                self.write_record(data)
                program, moon = self.start_with_moon()
                with open(os.path.join(self.moon_folder(moon), "index.theme"), encoding="utf-8") as f:
                    self.assertIn("\nInherits=%s\n" % DEFAULT_THEME, f.read())
                self.assertEqual(self.finish(program)[0], 0)
                self.assert_default_back(case)


class NeverSet(PrivateDesktop):
    def test_a_key_never_set_stays_unset_after_every_way_out(self):
        def quit_over_bus(program):
            self.assertEqual(self.run_program("--quit").returncode, 0)
            return self.finish(program, None)

        def kill_both_then_restore(program):
            guard = self.guard_of(program)
            kill_at_once(guard, program.pid)
            self.finish(program, None)
            self.wait_gone(guard)
            return 0, self.run_program("--restore-theme").stderr.decode()

        ways = [("SIGTERM", lambda p: self.finish(p, signal.SIGTERM)),
                ("SIGINT", lambda p: self.finish(p, signal.SIGINT)),
                ("--quit", quit_over_bus),
                ("SIGKILL, the guard", lambda p: self.finish(p, signal.SIGKILL)),
                ("both killed, --restore-theme", kill_both_then_restore)]
        for way, end in ways:
            with self.subTest(way=way):
                self.gsettings("reset", "org.gnome.desktop.interface", "cursor-theme")
                self.assertEqual(self.user_value(), "")
                program, _ = self.start_with_moon()
                guard = self.guard_of(program)
                end(program)
                self.wait_gone(guard)
                self.assertEqual(self.user_value(), "", "dconf holds a value the user never set")
                self.assertEqual(self.theme(), DEFAULT_THEME)
                self.assertFalse(os.path.exists(self.record))


class RemoveThemes(PrivateDesktop):
    def themes_there(self):
        return [name for name in all_moon_names() if os.path.lexists(self.moon_folder(name))]

    def test_remove_themes_puts_the_desktop_back_before_it_removes_them(self):
        # (how the desktop came to name one of ours, what it names after, exit status, themes removed)
        def crash_with_record():
            self.crash_both()

        def crash_without_record():
            self.crash_both()
            os.unlink(self.record)

        def dconf_stopped():
            self.crash_both()
            self.stop_daemon()

        cases = [("after a crash of both", crash_with_record, USER_THEME, 0, True),
                 ("after a crash of both, the record lost", crash_without_record, DEFAULT_THEME, 0, True),
                 ("dconf stopped", dconf_stopped, None, 1, False)]
        for case, make, after, status, removed in cases:
            with self.subTest(case=case):
                self.set_theme(USER_THEME)
                make()
                moon = self.theme()
                result = self.run_program("--remove-themes")
                self.assertEqual(result.returncode, status, result.stderr)
                if removed:
                    self.assertEqual(self.theme(), after)
                    self.assertEqual(self.themes_there(), [])
                else:
                    # The desktop still names one: none is removed, the record stays.
                    self.assertEqual(self.theme(), moon)
                    self.assertIn(moon, self.themes_there())
                    self.assertTrue(os.path.exists(self.record))
                    self.start_daemon(keep=True)
                    self.assertEqual(self.run_program("--remove-themes").returncode, 0)
                    self.assertEqual(self.theme(), USER_THEME)
                    self.assertEqual(self.themes_there(), [])

    def test_remove_themes_while_a_copy_runs_leaves_its_themes(self):
        program, moon = self.start_with_moon()
        result = self.run_program("--remove-themes")
        self.assertEqual(result.returncode, 1, result.stderr)
        self.assertIn(moon, self.themes_there())
        self.assertEqual(self.theme(), moon)
        self.assertEqual(self.finish(program)[0], 0)
        self.assertEqual(self.theme(), USER_THEME)
        self.assertEqual(self.run_program("--remove-themes").returncode, 0)
        self.assertEqual(self.themes_there(), [])


class Hangs(PrivateDesktop):
    def test_a_stopped_guard_does_not_hold_the_exit(self):
        program, _ = self.start_with_moon()
        guard = self.guard_of(program)
        os.kill(guard, signal.SIGSTOP)
        try:
            status, err = self.finish(program)
        finally:
            try:
                os.kill(guard, signal.SIGCONT)
            except ProcessLookupError:
                pass  # ended by the program, which waits for it no longer than a bound
        self.assertEqual(status, 0, err)
        self.assertEqual(self.theme(), USER_THEME)
        self.wait_gone(guard)


class Xfce(PrivateDesktop):
    """xfconfd as Debian ships it: the xsettings channel's CursorThemeName set
    and empty, from /etc/xdg."""

    DESKTOP = "XFCE"
    PROPERTY = "/Gtk/CursorThemeName"

    def start_daemon(self, keep=False):
        self.daemon = self.spawn([XFCONFD])
        self.assertTrue(wait_until(lambda: self.owned("org.xfce.Xfconf"), 10), "xfconfd took no name")

    def xfconf(self, *args):
        return subprocess.run(["xfconf-query", "-c", "xsettings", "-p", self.PROPERTY, *args], env=self.env,
                              capture_output=True, text=True)

    def value(self):
        """The property as xfconf holds it; None when it is not there."""
        result = self.xfconf()
        return result.stdout.rstrip("\n") if result.returncode == 0 else None

    def wait_for_value(self, wanted, what):
        found = wait_until(lambda: self.value() in wanted and self.value(), 5)
        self.assertTrue(found, "%s: xfconf holds %r" % (what, self.value()))
        return found

    def test_the_setting_comes_back_exactly_empty_set_or_absent_and_the_moon_inherits_a_real_theme(self):
        def ships_empty():
            pass

        def users_theme():
            self.assertEqual(self.xfconf("-s", USER_THEME).returncode, 0)

        # (xfconfd always reads /etc/xdg, where Debian's empty value is: the
        # property is never absent there.)
        cases = [("empty, as Debian ships it", ships_empty, ""), ("the user's theme", users_theme, USER_THEME)]
        for case, make, before in cases:
            for way in (signal.SIGTERM, signal.SIGKILL):
                with self.subTest(setting=case, way=way.name):
                    self.assertEqual(self.xfconf("-r").returncode, 0)
                    make()
                    self.assertEqual(self.value(), before)
                    program = self.start()
                    moon = self.wait_for_value(moon_names(), "running")
                    guard = self.guard_of(program)
                    with open(os.path.join(self.moon_folder(moon), "index.theme"), encoding="utf-8") as f:
                        base = [line[len("Inherits="):] for line in f.read().splitlines()
                                if line.startswith("Inherits=")]
                    self.assertEqual(base, [before or "default"])
                    # The shapes the Moon does not draw load from a theme that is there.
                    for shape in ("xterm", "hand2"):
                        self.assertEqual(subprocess.run([PROBE, "theme-shape-of", moon, shape, str(SIZE), base[0]],
                                                        env=self.env).returncode, 0, shape + " from " + base[0])
                    self.finish(program, way)
                    self.wait_gone(guard)
                    self.assertEqual(self.value(), before, "after " + way.name)
                    self.assertFalse(os.path.exists(self.record))


class FakeSwaySocket:
    """A socket where sway's would be that answers as sway does until told
    to go silent, then accepts and never answers (what no real sway does,
    so it is faked). Keeps every command it was given."""

    def __init__(self, path, silent=False):
        self.path = path
        self.silent = silent
        self.commands = []
        self.held = []
        self.server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.server.bind(path)
        self.server.listen(16)
        threading.Thread(target=self.serve, daemon=True).start()

    def close(self):
        self.server.close()
        for connection in self.held:
            connection.close()

    def serve(self):
        while True:
            try:
                connection, _ = self.server.accept()
            except OSError:
                return
            self.held.append(connection)
            threading.Thread(target=self.answer, args=(connection,), daemon=True).start()

    def answer(self, connection):
        try:
            while True:
                head = connection.recv(14, socket.MSG_WAITALL)
                if len(head) < 14 or self.silent:
                    return  # held open, never answered
                length, kind = struct.unpack("=II", head[6:])
                payload = connection.recv(length, socket.MSG_WAITALL).decode() if length else ""
                if kind == 0:
                    self.commands.append(payload)
                    reply = '[{"success": true}]'
                elif kind == 9:
                    reply = '{"config": "seat * xcursor_theme %s 24\\n"}' % USER_THEME
                elif kind == 7:
                    reply = '{"major": 1, "minor": 9, "patch": 0}'
                else:
                    reply = "[]"
                data = reply.encode()
                connection.sendall(b"i3-ipc" + struct.pack("=II", len(data), kind) + data)
        except OSError:
            return


class SwaySocketThatNeverAnswers(PrivateDesktop):
    DESKTOP = "sway"

    def start_daemon(self, keep=False):
        pass  # sway keeps its own settings

    def test_sigterm_ends_the_program_while_the_socket_never_answers(self):
        # (when the socket goes silent, the signal)
        cases = [("from the start", signal.SIGTERM), ("once the Moon is shown", signal.SIGTERM),
                 ("once the Moon is shown", signal.SIGINT)]
        for n, (when, sent) in enumerate(cases):
            with self.subTest(silent=when, signal=sent.name):
                fake = FakeSwaySocket(self.path("sway-ipc-%d.sock" % n), silent=when == "from the start")
                self.addCleanup(fake.close)
                program = self.start(env=self.wayland(SWAYSOCK=fake.path))
                guard = self.guard_of(program)
                self.assertTrue(wait_until(lambda: self.owned(BUS_NAME), 5), "the program took no bus name")
                if when == "from the start":
                    time.sleep(1)  # while it waits for its first answer
                else:
                    self.assertTrue(wait_until(lambda: any("quillomere-" in c for c in fake.commands), 5),
                                    fake.commands)
                    fake.silent = True
                status, err = self.finish(program, sent)
                self.assertEqual(status, 0, err)
                self.assertFalse(self.owned(BUS_NAME), "the bus name is given up")
                self.wait_gone(guard)


class PlasmaWithoutItsTool(PrivateDesktop):
    """kcminputrc edited by hand where Plasma's tool is not there: a link
    into a dotfiles folder stays one, the file keeps its mode, and the
    user's lines come back byte for byte."""

    DESKTOP = "KDE"
    WITH_THEME = "[Keyboard]\nNumLock=0\n\n[Mouse]\ncursorSize=24\ncursorTheme=%s\n\n[Other]\nx=1\n" % USER_THEME
    WITHOUT_THEME = "[Keyboard]\nNumLock=0\n\n[Mouse]\ncursorSize=24\n\n[Other]\nx=1\n"

    def start_daemon(self, keep=False):
        pass  # Plasma's setting is a file

    def setUp(self):
        super().setUp()
        self.tools = self.path("bin")  # PATH: Plasma's tool is not there, or is the fake one
        os.makedirs(self.tools)
        self.dotfiles = os.path.join(self.home, "dotfiles")
        os.makedirs(self.dotfiles)
        self.config = os.path.join(self.env["XDG_CONFIG_HOME"], "kcminputrc")
        self.target = os.path.join(self.dotfiles, "kcminputrc")
        os.symlink(self.target, self.config)

    def write_config(self, text):
        with open(self.target, "w", encoding="utf-8") as f:
            f.write(text)
        os.chmod(self.target, 0o600)

    def config_text(self, path=None):
        with open(path or self.target, encoding="utf-8") as f:
            return f.read()

    def assert_kept_a_link(self, what):
        self.assertTrue(os.path.islink(self.config), what + ": still a link")
        self.assertEqual(os.readlink(self.config), self.target, what)
        self.assertEqual(os.stat(self.target).st_mode & 0o777, 0o600, what + ": the mode")
        self.assertEqual(os.listdir(self.dotfiles), ["kcminputrc"], what + ": nothing left beside it")

    def test_kcminputrc_stays_a_link_with_its_mode_and_comes_back_as_it_was(self):
        for lines, text in (("with a theme", self.WITH_THEME), ("without one", self.WITHOUT_THEME)):
            for way in (signal.SIGTERM, signal.SIGKILL):
                with self.subTest(config=lines, way=way.name):
                    self.write_config(text)
                    program = self.start(env=self.wayland(PATH=self.tools))
                    guard = self.guard_of(program)
                    self.assertTrue(wait_until(lambda: any("cursorTheme=%s\n" % moon in self.config_text(self.config)
                                                           for moon in moon_names()), 5), self.config_text())
                    self.assert_kept_a_link("running")
                    self.finish(program, way)
                    self.wait_gone(guard)
                    self.assert_kept_a_link("after " + way.name)
                    self.assertEqual(self.config_text(), text)

    def test_a_tool_that_never_returns_does_not_hold_the_program(self):
        pids = self.path("tool-pids")
        tool = os.path.join(self.tools, "plasma-apply-cursortheme")
        with open(tool, "w", encoding="utf-8") as f:
            f.write("#!/bin/sh\necho $$ >> %s\ntrap '' TERM INT HUP\nwhile :; do sleep 1; done\n" % pids)
        os.chmod(tool, 0o755)
        self.write_config(self.WITH_THEME)
        for sent in (signal.SIGTERM, signal.SIGINT):
            with self.subTest(signal=sent.name):
                program = self.start(env=self.wayland(PATH=self.tools + ":/usr/bin:/bin"))
                self.assertTrue(wait_until(lambda: os.path.exists(pids), 5), "the tool was not run")
                status, err = self.finish(program, sent)
                self.assertEqual(status, 0, err)
                with open(pids, encoding="utf-8") as f:
                    started = [int(pid) for pid in f.read().split()]
                for pid in started:
                    self.wait_gone(pid, "the tool")
                self.assertEqual(self.config_text(), self.WITH_THEME)
                os.unlink(pids)


class RealSway(unittest.TestCase):
    """A headless sway as a user of the test's own (sway refuses root): what
    the program tells it, read back from sway itself. sway gives its own
    XCURSOR_THEME (the seat's theme it last applied) to what it starts:
    `exec printenv` asks it."""

    USER = "quillomere-safety"
    MARKER = "quillomere-marker"  # made in sway's folder if a command were split at ';'

    def setUp(self):
        if shutil.which("sway") is None or os.geteuid() != 0:
            self.skipTest("needs sway and root to make the test user")
        if subprocess.run(["id", self.USER], capture_output=True).returncode != 0:
            subprocess.run(["useradd", "--system", "--no-create-home", "--shell", "/usr/sbin/nologin", self.USER],
                           check=True)
        user = pwd.getpwnam(self.USER)
        self.ids = ["setpriv", "--reuid", str(user.pw_uid), "--regid", str(user.pw_gid), "--clear-groups"]
        self.runtime = tempfile.mkdtemp(prefix="quillomere-safety-sway-")
        self.addCleanup(shutil.rmtree, self.runtime, True)
        self.program = copy_for_user(self.runtime, self.USER)
        os.makedirs(os.path.join(self.runtime, "home"))
        shutil.chown(os.path.join(self.runtime, "home"), self.USER)
        os.chmod(self.runtime, 0o700)
        self.env = {"HOME": os.path.join(self.runtime, "home"), "XDG_RUNTIME_DIR": self.runtime,
                    "PATH": "/usr/bin:/bin", "LANG": "C.UTF-8", "XCURSOR_SIZE": str(SIZE)}
        self.started = []
        self.addCleanup(self.stop_all)
        self.asks = 0

    def stop_all(self):
        for process in reversed(self.started):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    process.kill()
            process.wait()

    def as_user(self, args, env, **kwargs):
        """Started as the test user; setpriv and env replace themselves, so
        the process is the program itself."""
        kwargs.setdefault("stdout", subprocess.DEVNULL)
        kwargs.setdefault("stderr", subprocess.DEVNULL)
        process = subprocess.Popen([*self.ids, "env", "-i", *("%s=%s" % kv for kv in env.items()), *args],
                                   cwd=self.runtime, **kwargs)
        self.started.append(process)
        return process

    def start_sway(self, config_lines):
        config = os.path.join(self.runtime, "config-%d" % len(self.started))
        with open(config, "w", encoding="utf-8") as f:
            f.write("output HEADLESS-1 resolution 800x600\n" + config_lines)
        shutil.chown(config, self.USER)
        before = set(self.sockets())
        self.sway = self.as_user(["sway", "-c", config], dict(self.env, WLR_BACKENDS="headless",
                                                              WLR_LIBINPUT_NO_DEVICES="1", WLR_RENDERER="pixman"))
        found = wait_until(lambda: list(set(self.sockets()) - before), 10)
        self.assertTrue(found, "sway did not start")
        self.socket = found[0]

    def stop_sway(self):
        self.sway.terminate()
        self.sway.wait(timeout=10)
        if os.path.exists(self.socket):
            os.unlink(self.socket)

    def sockets(self):
        return [os.path.join(self.runtime, n) for n in os.listdir(self.runtime) if n.startswith("sway-ipc.")]

    def swaymsg(self, *args):
        return self.as_user(["swaymsg", *args], dict(self.env, SWAYSOCK=self.socket)).wait(timeout=10)

    def sway_theme(self):
        """The seat theme sway applied last, as sway itself hands it on."""
        self.asks += 1
        told = os.path.join(self.runtime, "told-%d" % self.asks)
        # Renamed into place once written; unset, it is empty.
        self.assertEqual(self.swaymsg("exec printenv XCURSOR_THEME > %s.new || true && mv %s.new %s" % (
            told, told, told)), 0)
        self.assertTrue(wait_until(lambda: os.path.exists(told), 5), "sway ran nothing")
        with open(told, encoding="utf-8") as f:
            return f.read().rstrip("\n")

    def wait_for_sway_theme(self, wanted, what):
        found = wait_until(lambda: self.sway_theme() in wanted, 5, step=0.2)
        self.assertTrue(found, "%s: sway applied %r, not %s" % (what, self.sway_theme(), " or ".join(wanted)))

    def test_sway_is_told_the_users_theme_from_its_config_quoted_after_every_way_out(self):
        spaced = "My Cursors"
        hostile = "Odd;exec touch %s" % self.MARKER
        # (the user's line in sway's config, XCURSOR_THEME the program is given, the way out, what sway gets back)
        cases = [
            ("a name with a space", 'seat * xcursor_theme "%s" 24\n' % spaced, None, signal.SIGTERM, spaced),
            ("a name with ';'", "seat * xcursor_theme '%s' 24\n" % hostile, None, signal.SIGTERM, hostile),
            # Started from sway after an earlier run: sway hands on the Moon's name.
            ("kill -9 after a start that inherits the Moon's", 'seat * xcursor_theme "%s" 24\n' % spaced,
             "quillomere-moon3", signal.SIGKILL, spaced),
            ("kill -9, no theme in the config", "", USER_THEME, signal.SIGKILL, "default"),
        ]
        for case, line, inherited, way, back in cases:
            with self.subTest(case=case):
                self.start_sway(line)
                env = dict(self.env, SWAYSOCK=self.socket, WAYLAND_DISPLAY="wayland-1", XDG_CURRENT_DESKTOP="sway")
                if inherited:
                    env["XCURSOR_THEME"] = inherited
                errors = open(os.path.join(self.runtime, "stderr-%d" % len(self.started)), "w+b")
                self.addCleanup(errors.close)
                program = self.as_user([self.program], env, stderr=errors)
                self.wait_for_sway_theme(moon_names(), "running")
                children = wait_until(lambda: children_of(program.pid), 5)
                self.assertTrue(children, "no guard")
                program.send_signal(way)
                program.wait(timeout=ENDS)
                self.assertTrue(wait_until(lambda: ended(children[0]), ENDS), "the guard still runs")
                errors.seek(0)
                self.wait_for_sway_theme([back], "after %s: %s" % (way.name, errors.read().decode(errors="replace")))
                self.assertFalse(os.path.exists(os.path.join(self.runtime, self.MARKER)), "a command was split")
                self.assertFalse(os.path.exists(os.path.join(self.env["HOME"], ".local", "state", "quillomere",
                                                             "cursor-theme")), "the record is forgotten")
                self.stop_sway()


if __name__ == "__main__":
    unittest.main()
