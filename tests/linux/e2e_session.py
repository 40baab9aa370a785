"""What the Linux end-to-end tests share: an Xvfb of their own, the program,
the probe windows, the fake tray host, and the bus calls a tray host makes.

Run inside dbus-run-session: every test gets its own X server; the session
bus is the ctest entry's own. Paths come from the environment ctest sets:
QUILLOMERE_BIN (the build's bin/).
"""
import datetime
import json
import os
import queue
import shutil
import signal
import subprocess
import tempfile
import threading
import time
import sys
import unittest

import dbus

BIN = os.environ["QUILLOMERE_BIN"]
PROGRAM = os.path.join(BIN, "quillomere")
PROBE = os.path.join(BIN, "quillomere-x11-probe")
PHASE = os.path.join(BIN, "quillomere-phase")
HOST = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "support", "fake_tray_host.py")
THEME = "DMZ-White"
SIZE = 24
WAIT = 5.0  # seconds a change may take before the test says no


def kill_at_once(*pids):
    """Kills the processes as if at one moment: each stopped first, so that
    none sees another end and acts on it (the program would start a new
    guard, a guard would put everything back)."""
    for sent in (signal.SIGSTOP, signal.SIGKILL):
        for pid in pids:
            os.kill(int(pid), sent)


def ended(pid):
    """Whether the process has ended (gone, or a zombie nobody reaps)."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0] == "Z"
    except OSError:
        return True


def wait_until(predicate, timeout=15.0, step=0.05):
    """The predicate's first true value within the timeout, else its last."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = predicate()
        if value:
            return value
        time.sleep(step)
    return predicate()


def copy_for_user(folder, user, *scripts):
    """The program with its cursors and its tray icon, and the given scripts, copied into
    `folder` and given to `user`: a test user may not reach the build tree
    (a clone in a private temporary folder). Returns the program's path."""
    bin_copy = os.path.join(folder, "bin")
    os.makedirs(bin_copy, exist_ok=True)
    shutil.copy2(PROGRAM, bin_copy)
    shutil.copytree(os.path.join(BIN, "cursors"), os.path.join(bin_copy, "cursors"), dirs_exist_ok=True)
    shutil.copy2(os.path.join(BIN, "quillomere-tray.xcur"), bin_copy)
    for script in scripts:
        shutil.copy2(script, folder)
    for top, dirs, files in os.walk(folder):
        for name in [top] + [os.path.join(top, n) for n in dirs + files]:
            shutil.chown(name, user)
    return os.path.join(bin_copy, "quillomere")


def expected_record(hemisphere="north"):
    """What quillomere-phase --json says of now."""
    at = datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%dT%H:%M:%SZ")
    out = subprocess.run([PHASE, "--json", "--hemisphere", hemisphere, "--at", at], check=True,
                         capture_output=True, text=True).stdout
    return json.loads(out)


def expected_phase(hemisphere="north", japanese=True):
    """The cursor file and the phase line quillomere-phase gives for now."""
    record = expected_record(hemisphere)
    if japanese:
        line = "%d %% %s" % (record["percent"], "満ちていく月" if record["waxing"] else "欠けていく月")
    else:
        line = "%d %% lit, %s" % (record["percent"], "waxing" if record["waxing"] else "waning")
    return record["cursorFile"][: -len(".cur")], line


class Session(unittest.TestCase):
    """One X server per test; the program and helpers stopped at the end."""

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="quillomere-e2e-")
        self.addCleanup(shutil.rmtree, self.dir, True)
        self.processes = []
        read, write = os.pipe()
        # -noreset: otherwise the server starts over whenever its last client
        # leaves, and a probe that connects just then finds no display; and
        # what the program leaves behind must be read from the same server.
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-noreset"],
            pass_fds=[write], stderr=subprocess.DEVNULL)
        os.close(write)
        number = b""
        with os.fdopen(read, "rb") as displayfd:
            number = displayfd.readline().strip()
        self.assertTrue(number, "Xvfb did not start")
        # A HOME of the test's own: nothing the program writes for the user
        # (themes, saved state, autostart) lands in the real one.
        home = os.path.join(self.dir, "home")
        os.makedirs(home)
        self.env = dict(os.environ, DISPLAY=":" + number.decode(), XCURSOR_THEME=THEME, XCURSOR_SIZE=str(SIZE),
                        LANG="C.UTF-8", TZ="UTC", HOME=home)
        for name in ("LC_ALL", "LC_MESSAGES", "LC_TIME", "LANGUAGE", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE",
                     "XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_DATA_HOME", "XDG_CURRENT_DESKTOP"):
            self.env.pop(name, None)
        self.addCleanup(self._stop_all)

    def _stop_all(self):
        for process in reversed(self.processes):
            if process.poll() is None:
                process.kill()
            process.wait()
            for stream in (process.stdin, process.stdout, process.stderr):
                if stream:
                    stream.close()
        self.xvfb.terminate()
        self.xvfb.wait()

    def spawn(self, args, env=None, **kwargs):
        process = subprocess.Popen(args, env=env or self.env, **kwargs)
        self.processes.append(process)
        return process

    # The X server, through the probe.
    def probe(self, *args):
        return subprocess.run([PROBE, *map(str, args)], env=self.env, capture_output=True, text=True)

    def probe_windows(self, command=("windows",)):
        """Maps the probe windows; returns {kind: (x, y)} of their centres."""
        holder = self.spawn([PROBE, *map(str, command)], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        count = {"windows": 3, "managed-window": 2}.get(command[0], 1)
        centres = {}
        for _ in range(count):
            kind, x, y = holder.stdout.readline().split()
            centres[kind] = (int(x), int(y))
        return centres

    def shows_file(self, name, size=SIZE, wait=WAIT):
        return self.probe("matches", os.path.join(BIN, "cursors", name), size, wait)

    def shows_theme_arrow(self, wait=WAIT):
        return self.probe("matches-theme", THEME, SIZE, wait)

    def pictures(self, centres):
        """What the pointer shows over each window: name, size and hotspot."""
        shown = {}
        for kind, (x, y) in centres.items():
            self.probe("warp", x, y)
            shown[kind] = self.probe("read").stdout.split(" serial=")[0]
        return shown

    def assert_everywhere(self, centres, check, what):
        for kind, (x, y) in centres.items():
            self.probe("warp", x, y)
            result = check()
            self.assertEqual(result.returncode, 0, "%s over the %s window: %s %s" % (
                what, kind, result.stdout.strip(), self.probe("read").stdout.strip()))

    def assert_as_before(self, centres, before, what, wait=WAIT):
        """Each place shows again what it showed before the program started:
        the theme's arrow where a window asks for it, the root's own cursor
        (the server's, here) where none does."""
        deadline = time.monotonic() + wait
        while self.pictures(centres) != before and time.monotonic() < deadline:
            time.sleep(0.05)
        self.assertEqual(self.pictures(centres), before, what)
        arrows = {kind: centre for kind, centre in centres.items() if kind in ("named", "font")}
        self.assert_everywhere(arrows, lambda: self.shows_theme_arrow(wait=0), what)

    # The program.
    def start_program(self, program=PROGRAM, env=None):
        self.program = self.spawn([program], env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        return self.program

    def end_program(self, process, timeout=15):
        out, err = process.communicate(timeout=timeout)
        self.assertNotIn("AddressSanitizer", err)
        self.assertNotIn("runtime error", err)
        return process.returncode, err

    def wait_for_moon(self, hemisphere="north"):
        """Waits until the program shows the phase picture; returns the file."""
        before, _ = expected_phase(hemisphere)
        if self.shows_file(before).returncode == 0:
            return before
        after, _ = expected_phase(hemisphere)  # a band boundary just passed
        self.assertEqual(self.shows_file(after, wait=0.5).returncode, 0, self.probe("read").stdout)
        return after

    def guard_of(self, program):
        """The pid of the program's guard: its child that is not a sanitizer's helper."""
        def children():
            found = []
            for entry in os.listdir("/proc"):
                try:
                    with open("/proc/%s/stat" % entry) as f:
                        fields = f.read().rsplit(")", 1)[1].split()
                except (OSError, IndexError):
                    continue
                if int(fields[1]) == program.pid and fields[0] != "Z":
                    found.append(int(entry))
            return found
        deadline = time.monotonic() + WAIT
        while not children() and time.monotonic() < deadline:
            time.sleep(0.05)
        self.assertEqual(len(children()), 1, "no guard")
        return children()[0]

    ended = staticmethod(ended)

    def end_by(self, way, program, env=None):
        """Ends the program by `way` ("--quit", "SIGTERM" or "kill -9", when
        its guard puts things back), checking its status and, after a kill,
        that the guard ended too."""
        if way == "--quit":
            result = subprocess.run([PROGRAM, "--quit"], env=env or self.env, capture_output=True, text=True,
                                    timeout=15)
            self.assertEqual(result.returncode, 0, result.stderr)
            self.assertEqual(self.end_program(program)[0], 0)
        elif way == "SIGTERM":
            program.terminate()
            self.assertEqual(self.end_program(program)[0], 0)
        else:
            guard = self.guard_of(program)
            program.kill()
            self.assertEqual(self.end_program(program)[0], -9)
            self.assertTrue(wait_until(lambda: self.ended(guard)), "the guard did not end")

    # The tray host.
    def start_host(self, env=None):
        self.host = self.spawn([sys.executable, HOST], env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                               text=True)
        self.assertEqual(json.loads(self.host.stdout.readline()), {"ready": True})
        # A thread reads the host's lines, so that none waits in a buffer
        # unseen; records the test has not asked for yet wait in the backlog.
        self.host_lines = queue.Queue()
        self.backlog = []
        threading.Thread(target=lambda out, lines: [lines.put(json.loads(line)) for line in out],
                         args=(self.host.stdout, self.host_lines), daemon=True).start()
        return self.host

    def host_record(self, key, timeout=WAIT):
        """The first record of the fake host that has `key`."""
        deadline = time.monotonic() + timeout
        while True:
            for record in self.backlog:
                if key in record:
                    self.backlog.remove(record)
                    return record
            try:
                self.backlog.append(self.host_lines.get(timeout=max(0, deadline - time.monotonic())))
            except queue.Empty:
                self.fail("the tray host heard no %s" % key)


class TrayClient:
    """The calls a tray host makes on a registered item."""

    def __init__(self, service):
        self.bus = dbus.SessionBus()
        self.service = service
        self.item = self.bus.get_object(service, "/StatusNotifierItem")
        self.props = dbus.Interface(self.item, dbus.PROPERTIES_IFACE)
        menu_path = self.prop("Menu")
        self.menu = dbus.Interface(self.bus.get_object(service, menu_path), "com.canonical.dbusmenu")

    def prop(self, name):
        return self.props.Get("org.kde.StatusNotifierItem", name)

    def labels(self):
        _, (root, props, children) = self.menu.GetLayout(0, -1, [])
        return [(int(c[0]), str(c[1].get("label", "")), str(c[1].get("type", "standard")),
                 bool(c[1].get("enabled", True))) for c in children]

    def click(self, item_id, group=False):
        if group:
            self.menu.AboutToShowGroup([0])
            self.menu.EventGroup([(item_id, "clicked", dbus.Int32(0, variant_level=1), dbus.UInt32(0))])
        else:
            self.menu.AboutToShow(0)
            self.menu.Event(item_id, "clicked", dbus.Int32(0, variant_level=1), dbus.UInt32(0))
