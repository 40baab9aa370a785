"""The pointer on X11: the Moon over every kind of window, at the user's
size and hemisphere, and the user's arrow back after every way out."""
import json
import os
import shutil
import signal
import subprocess
import time
import unittest

import dbus

from e2e_session import PHASE, PROBE, PROGRAM, SIZE, THEME, WAIT, Session, expected_phase


class MoonPointer(Session):
    def test_the_moon_over_named_font_and_inherited_arrows_and_a_fresh_window(self):
        centres = self.probe_windows()
        self.start_program()
        name = self.wait_for_moon()
        self.assert_everywhere(centres, lambda: self.shows_file(name), "the Moon")
        # Made after the start, from the theme: the program must catch it.
        fresh = self.probe_windows(("fresh-window", 300, 450))
        self.assert_everywhere(fresh, lambda: self.shows_file(name), "the Moon")

    def test_the_size_nearest_the_users(self):
        centres = self.probe_windows()
        for user, nominal in ((24, 24), (30, 32), (48, 48), (100, 96), (400, 128)):
            with self.subTest(user=user):
                program = self.start_program(env=dict(self.env, XCURSOR_SIZE=str(user)))
                name, _ = expected_phase()
                self.assert_everywhere({"none": centres["none"]}, lambda: self.shows_file(name, size=nominal),
                                       "the %d px Moon" % nominal)
                program.send_signal(signal.SIGTERM)
                self.assertEqual(self.end_program(program)[0], 0)

    def test_south_of_the_equator_from_the_locale(self):
        centres = self.probe_windows()
        self.start_program(env=dict(self.env, LANG="en_AU.UTF-8"))
        name = self.wait_for_moon("south")
        self.assert_everywhere(centres, lambda: self.shows_file(name), "the southern Moon")

    def test_the_pointer_and_the_command_take_the_time_zone_then_the_locale(self):
        centres = self.probe_windows()
        cases = (  # the environment, then the hemisphere both must take
            (dict(TZ="Australia/Sydney", LANG="en_US.UTF-8"), "south"),
            (dict(TZ="Africa/Nairobi", LANG="C.UTF-8"), "south"),
            (dict(TZ="Europe/Berlin", LANG="en_AU.UTF-8"), "north"),
            (dict(TZ="US/Eastern", LC_TIME="en_AU.UTF-8"), "north"),
            (dict(TZ="UTC", LC_TIME="en_AU.UTF-8", LANG="en_US.UTF-8"), "south"),
            (dict(TZ="Etc/GMT+3", LANG="pt_BR.UTF-8"), "south"),
            (dict(TZ="UTC", LC_MESSAGES="en_AU.UTF-8"), "north"),
        )
        for extra, hemisphere in cases:
            with self.subTest(**extra):
                env = dict(self.env, **extra)
                said = json.loads(subprocess.run([PHASE, "--json"], env=env, check=True, capture_output=True,
                                                 text=True).stdout)
                self.assertEqual(said["hemisphere"], hemisphere)
                program = self.start_program(env=env)
                name = self.wait_for_moon(hemisphere)
                self.assert_everywhere({"none": centres["none"]}, lambda: self.shows_file(name),
                                       "the %s Moon" % hemisphere)
                program.send_signal(signal.SIGTERM)
                self.assertEqual(self.end_program(program)[0], 0)


class WaysOut(Session):
    def test_signals_and_kill_9_give_the_users_arrow_back(self):
        centres = self.probe_windows()
        before = self.pictures(centres)
        for sent, status in ((signal.SIGTERM, 0), (signal.SIGINT, 0), (signal.SIGHUP, 0), (signal.SIGKILL, -9)):
            with self.subTest(signal=sent.name):
                program = self.start_program()
                self.wait_for_moon()
                program.send_signal(sent)
                self.assertEqual(self.end_program(program)[0], status)
                self.assert_as_before(centres, before, "the user's arrow")

    def test_killing_the_guard_first_or_the_whole_process_group_still_gives_the_arrow_back(self):
        centres = self.probe_windows()
        before = self.pictures(centres)

        def guard_then_program(program):
            guard = self.guard_of(program)
            os.kill(guard, signal.SIGKILL)
            deadline = time.monotonic() + WAIT
            while self.guard_of(program) == guard and time.monotonic() < deadline:
                time.sleep(0.05)
            self.assertNotEqual(self.guard_of(program), guard, "no new guard")
            program.kill()

        def process_group(program):
            self.guard_of(program)
            os.killpg(program.pid, signal.SIGKILL)

        for kill in (guard_then_program, process_group):
            with self.subTest(kill=kill.__name__):
                program = self.spawn([PROGRAM], stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                                     process_group=0)
                self.wait_for_moon()
                kill(program)
                self.assertEqual(self.end_program(program)[0], -9)
                self.assert_as_before(centres, before, "the user's arrow")

    def test_after_the_end_a_new_client_can_read_the_pointer(self):
        # The server refuses to show a cursor whose client has gone and left
        # its place empty. A short-lived client frees a lower place first,
        # so that the reader does not take the program's (or its guard's).
        centres = self.probe_windows()
        for sent, status in ((signal.SIGTERM, 0), (signal.SIGKILL, -9)):
            with self.subTest(signal=sent.name):
                lower = self.spawn([PROBE, "fresh-window", "600", "500"], stdin=subprocess.PIPE, stdout=subprocess.PIPE)
                lower.stdout.readline()
                program = self.start_program()
                self.wait_for_moon()
                lower.stdin.close()
                lower.wait()
                program.send_signal(sent)
                self.assertEqual(self.end_program(program)[0], status)
                for kind, (x, y) in centres.items():
                    self.probe("warp", x, y)
                    read = self.probe("read")
                    self.assertEqual(read.returncode, 0, "over the %s window: %s" % (kind, read.stderr))

    def test_a_clean_end_ends_the_guard_too(self):
        program = self.start_program()
        self.wait_for_moon()
        guard = self.guard_of(program)
        program.terminate()
        self.assertEqual(self.end_program(program)[0], 0)
        with self.assertRaises(ProcessLookupError):
            os.kill(guard, 0)

    def test_a_second_copy_ends_at_once(self):
        first = self.start_program()
        self.wait_for_moon()
        second = subprocess.run([PROGRAM], env=self.env, capture_output=True, text=True, timeout=15)
        self.assertEqual(second.returncode, 0)
        self.assertIn("already running", second.stderr)
        self.assertIsNone(first.poll())
        self.wait_for_moon()  # the second copy's guard did not touch the pointer

    def test_a_copy_with_another_bus_and_locale_on_the_same_display_says_so_and_ends(self):
        first = self.start_program()
        self.wait_for_moon()
        bus = self.spawn(["dbus-daemon", "--session", "--nofork", "--print-address"], stdout=subprocess.PIPE,
                         stderr=subprocess.DEVNULL, text=True)
        address = bus.stdout.readline().strip()
        # A southern copy would show another picture: the pair would fight.
        second = subprocess.run([PROGRAM], env=dict(self.env, DBUS_SESSION_BUS_ADDRESS=address, LANG="en_AU.UTF-8"),
                                capture_output=True, text=True, timeout=15)
        self.assertEqual(second.returncode, 0, second.stderr)
        self.assertIn("already running on the display " + self.env["DISPLAY"], second.stderr)
        self.assertIsNone(first.poll())
        self.wait_for_moon()

    def test_a_rival_that_answers_every_moon_with_its_arrow_gets_a_few_answers_a_second(self):
        centres = self.probe_windows()
        self.start_program()
        self.wait_for_moon()
        self.probe("warp", *centres["named"])
        seconds = 3
        rounds = int(self.probe("fight", THEME, SIZE, seconds).stdout)
        self.assertGreater(rounds, 0, "the program no longer puts the Moon back")
        # Four a second is the limit; the rest is room for a slow machine.
        self.assertLessEqual(rounds, 8 * seconds)
        self.assertIsNone(self.program.poll())
        self.wait_for_moon()  # the last word is the Moon's

    def test_quit_from_the_command_line_ends_the_running_copy_and_says_when_none_runs(self):
        centres = self.probe_windows()
        before = self.pictures(centres)
        program = self.start_program()
        self.wait_for_moon()
        quit_ = subprocess.run([PROGRAM, "--quit"], env=self.env, capture_output=True, text=True, timeout=15)
        self.assertEqual(quit_.returncode, 0, quit_.stderr)
        # --quit returns once the arrow is back.
        self.assert_as_before(centres, before, "the user's arrow", wait=0)
        self.assertEqual(self.end_program(program)[0], 0)
        again = subprocess.run([PROGRAM, "--quit"], env=self.env, capture_output=True, text=True, timeout=15)
        self.assertEqual((again.returncode, again.stderr),
                         (1, "quillomere: no copy runs on this display or in this session\n"))

    def test_quit_without_a_display_goes_through_the_session_bus(self):
        # A Wayland session without XWayland: no X display to ask.
        wayland = {k: v for k, v in self.env.items() if k != "DISPLAY"}
        wayland.update(WAYLAND_DISPLAY="wayland-0", XDG_SESSION_TYPE="wayland")
        program = self.start_program(env=wayland)
        deadline = time.monotonic() + WAIT
        bus = dbus.SessionBus()
        while not bus.name_has_owner("org.quillomere.Quillomere") and time.monotonic() < deadline:
            time.sleep(0.05)
        quit_ = subprocess.run([PROGRAM, "--quit"], env=wayland, capture_output=True, text=True, timeout=15)
        self.assertEqual(quit_.returncode, 0, quit_.stderr)
        self.assertFalse(bus.name_has_owner("org.quillomere.Quillomere"))
        self.assertEqual(self.end_program(program)[0], 0)

    def test_help_version_and_unknown_options(self):
        cases = [
            (["--version"], 0, "Quillomere Version 0.13\n", ""),
            (["--help"], 0, "usage: quillomere [--theme | --no-theme | --autostart | --quit | --remove-themes", ""),
            (["--bogus"], 2, "", "usage: quillomere"),
            (["--quit", "extra"], 2, "", "usage: quillomere"),
        ]
        for args, status, out, err in cases:
            with self.subTest(args=args):
                result = subprocess.run([PROGRAM, *args], env=self.env, capture_output=True, text=True, timeout=15)
                self.assertEqual(result.returncode, status)
                self.assertTrue(result.stdout.startswith(out), result.stdout)
                self.assertIn(err, result.stderr)
                self.assertEqual(self.probe("read").returncode, 0)  # nothing started on the display

    def test_the_x_server_going_away_is_a_clean_exit(self):
        program = self.start_program()
        self.wait_for_moon()
        self.xvfb.kill()
        self.xvfb.wait()
        status, err = self.end_program(program)
        self.assertEqual(status, 0, err)
        self.assertIn("X server is gone", err)


class BadCursorFiles(Session):
    """A cursor file that cannot be read leaves the pointer as it is and the
    program running."""

    def copy_program(self, spoil):
        root = os.path.join(self.dir, "copy")
        shutil.copytree(os.path.dirname(PROGRAM), root,
                        ignore=lambda folder, names: [n for n in names if n.endswith(".cur") or "tests" in n])
        name, _ = expected_phase()
        spoil(os.path.join(root, "cursors", name))
        return os.path.join(root, "quillomere")

    def test_missing_or_corrupt_files(self):
        def truncate(path):
            with open(path, "r+b") as f:
                f.truncate(100)

        def garbage(path):
            with open(path, "wb") as f:
                f.write(os.urandom(4096))

        def huge_image(path):
            # A header and table of contents that promise a 60000 px image.
            import struct
            with open(path, "wb") as f:
                f.write(struct.pack("<4sIII", b"Xcur", 16, 0x10000, 1))
                f.write(struct.pack("<III", 0xFFFD0002, SIZE, 28))
                f.write(struct.pack("<IIIIIIIII", 36, 0xFFFD0002, SIZE, 1, 60000, 60000, 0, 0, 0))

        centres = self.probe_windows()
        before = self.pictures(centres)
        for spoil in (os.remove, truncate, garbage, huge_image):
            with self.subTest(spoil=spoil.__name__):
                copy = self.copy_program(spoil)
                program = self.start_program(copy)
                # The program says so on its first tick, then goes on.
                lines = []
                while not any("cannot read the cursor file" in line for line in lines) and len(lines) < 5:
                    lines.append(program.stderr.readline())
                self.assertIn("cannot read the cursor file", "".join(lines))
                time.sleep(1.2)  # one more tick
                self.assertIsNone(program.poll())
                self.assertEqual(self.pictures(centres), before)
                program.send_signal(signal.SIGTERM)
                self.assertEqual(self.end_program(program)[0], 0)
                shutil.rmtree(os.path.dirname(copy))

    def test_without_its_cursor_folder_it_leaves_the_pointer_alone_and_survives_fresh_arrows(self):
        # The program alone in a folder: no cursors/ beside it, no share/ above.
        root = os.path.join(self.dir, "alone", "bin")
        os.makedirs(root)
        shutil.copy2(PROGRAM, root)
        centres = self.probe_windows()
        before = self.pictures(centres)
        program = self.start_program(os.path.join(root, "quillomere"))
        self.assertIn("cannot find the program's cursors", program.stderr.readline())
        # Toolkits make a fresh named arrow for every new window; each is a
        # cursor notice the program must not answer with a cursor it lacks.
        for i in range(3):
            self.probe_windows(("fresh-window", 300 + 40 * i, 450))
        time.sleep(1.2)  # one more tick
        self.assertIsNone(program.poll(), "the program ended")
        self.assertEqual(self.pictures(centres), before)
        program.send_signal(signal.SIGTERM)
        self.assertEqual(self.end_program(program)[0], 0)


class Installed(Session):
    def test_the_installed_program_finds_its_cursors_under_the_prefix(self):
        prefix = os.path.join(self.dir, "prefix")
        subprocess.run(["cmake", "--install", os.environ["QUILLOMERE_BUILD"], "--prefix", prefix], check=True,
                       capture_output=True)
        for path in ("bin/quillomere", "share/quillomere/cursors/moon1", "share/quillomere/cursors/default",
                     "share/quillomere/quillomere-tray.xcur", "share/applications/org.quillomere.Quillomere.desktop",
                     "share/icons/hicolor/256x256/apps/org.quillomere.Quillomere.png",
                     "share/icons/hicolor/16x16/apps/org.quillomere.Quillomere.png",
                     "share/man/man1/quillomere.1.gz", "share/man/man1/quillomere-phase.1.gz",
                     "share/metainfo/org.quillomere.Quillomere.metainfo.xml"):
            self.assertTrue(os.path.isfile(os.path.join(prefix, path)), path)
        with open(os.path.join(prefix, "share/applications/org.quillomere.Quillomere.desktop"), encoding="utf-8") as f:
            self.assertIn("Exec=" + os.path.join(prefix, "bin/quillomere") + "\n", f.read())
        # The uninstall removes what install_manifest.txt lists: that must be all.
        with open(os.path.join(os.environ["QUILLOMERE_BUILD"], "install_manifest.txt"), encoding="utf-8") as f:
            listed = set(f.read().split("\n")) - {""}
        written = {os.path.join(top, name) for top, _, names in os.walk(prefix) for name in names}
        self.assertEqual(written - listed, set())
        centres = self.probe_windows()
        # Started from another folder: the current one is never searched.
        self.program = self.spawn([os.path.join(prefix, "bin/quillomere")], cwd=self.dir,
                                  stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        name, _ = expected_phase()
        self.assert_everywhere(centres, lambda: self.probe(
            "matches", os.path.join(prefix, "share/quillomere/cursors", name), SIZE, 5), "the Moon")

    def test_autostart_entry(self):
        config = os.path.join(self.dir, "config")
        result = subprocess.run([PROGRAM, "--autostart"], env=dict(self.env, XDG_CONFIG_HOME=config),
                                capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stderr)
        with open(os.path.join(config, "autostart", "quillomere.desktop"), encoding="utf-8") as f:
            self.assertIn('Exec="%s"\n' % os.path.realpath(PROGRAM), f.read())


class KeptImages(Session):
    """The Moon goes back in place of a fresh arrow from the images of the
    file on show, without reading the file again, until the file changes."""

    def test_a_fresh_arrow_reads_the_file_again_only_once_it_has_changed(self):
        strace = shutil.which("strace")
        if not strace:
            self.skipTest("strace is not installed")
        root = os.path.join(self.dir, "copy")
        shutil.copytree(os.path.dirname(PROGRAM), root,
                        ignore=lambda folder, names: [n for n in names if n.endswith(".cur") or "tests" in n])
        program = self.start_program(os.path.join(root, "quillomere"))
        name = self.wait_for_moon()
        trace = os.path.join(self.dir, "trace")
        tracer = self.spawn([strace, "-e", "trace=open,openat", "-o", trace, "-p", str(program.pid)],
                            stderr=subprocess.PIPE, text=True)
        self.assertIn("attached", tracer.stderr.readline())

        def fresh_arrow(i, file_name):
            centre = self.probe_windows(("fresh-window", 300 + 40 * i, 450))
            self.assert_everywhere(centre, lambda: self.shows_file(file_name), "the Moon from %s" % file_name)

        def opened():
            with open(trace) as f:
                return sum(1 for line in f if os.path.join("cursors", name) + '"' in line)

        for i in range(3):
            fresh_arrow(i, name)
        self.assertEqual(opened(), 0, "a reinstall read the file on show again")
        # Another picture under the same name, as a new build or install leaves it.
        other = "moon11" if name != "moon11" else "moon1"
        shutil.copyfile(os.path.join(root, "cursors", other), os.path.join(root, "cursors", name))
        fresh_arrow(3, other)
        fresh_arrow(4, other)
        tracer.send_signal(signal.SIGINT)
        tracer.wait(timeout=15)
        self.assertEqual(opened(), 1, "the changed file was not read exactly once")
        program.send_signal(signal.SIGTERM)
        self.assertEqual(self.end_program(program)[0], 0)


if __name__ == "__main__":
    unittest.main()
