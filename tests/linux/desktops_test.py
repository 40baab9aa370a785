"""The program under real window managers and settings daemons from Debian,
each started by the test on the test's own X server: what they do to the
pointer that xfwm4 does not."""
import os
import signal
import subprocess
import time
import unittest

from e2e_session import Session

DESKTOP = (900, 700)  # no window there: the root


def wait_until(predicate, timeout=10.0, step=0.05):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = predicate()
        if value:
            return value
        time.sleep(step)
    return predicate()


class Openbox(Session):
    """openbox gives the root a cursor per pointer device (XIChangeCursor),
    which comes before the root's own cursor."""

    def start_openbox(self):
        config = os.path.join(self.dir, "config")
        os.makedirs(config, exist_ok=True)
        self.spawn(["openbox", "--sm-disable"], env=dict(self.env, XDG_CONFIG_HOME=config),
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        # openbox is up when it owns the window manager selection of screen 0.
        self.assertTrue(wait_until(lambda: self.probe("owner", "WM_S0").returncode == 0), "openbox did not start")

    def places(self):
        centres = self.probe_windows()
        return {"named arrow": centres["named"], "no cursor of its own": centres["none"], "desktop": DESKTOP}

    def test_the_moon_over_windows_without_a_cursor_the_desktop_and_named_arrows_and_the_arrow_back(self):
        self.start_openbox()
        places = self.places()
        before = self.pictures(places)
        for sent, status in ((signal.SIGTERM, 0), (signal.SIGKILL, -9)):
            with self.subTest(signal=sent.name):
                program = self.start_program()
                name = self.wait_for_moon()
                self.assert_everywhere(places, lambda: self.shows_file(name), "the Moon under openbox")
                program.send_signal(sent)
                self.assertEqual(self.end_program(program)[0], status)
                # openbox's arrow on the desktop too, not the server's cross.
                self.assert_as_before(places, before, "openbox's arrows after the Moon")
                self.assert_everywhere(places, lambda: self.shows_theme_arrow(wait=0), "the theme's arrow")

if __name__ == "__main__":
    unittest.main()
