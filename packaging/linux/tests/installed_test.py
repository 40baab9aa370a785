"""The installed package on a display of its own: /usr/bin/quillomere,
started from another folder, finds its cursors in /usr/share/quillomere,
shows the Moon of now and gives the arrow back; its autostart entry names
the installed program. Run by deb_test.sh, with PYTHONPATH at tests/linux."""
import os
import signal
import subprocess
import unittest

from e2e_session import SIZE, Session, expected_phase

INSTALLED = "/usr/bin/quillomere"
CURSORS = "/usr/share/quillomere/cursors"


class InstalledPackage(Session):
    def test_the_moon_from_the_installed_files_and_the_arrow_back(self):
        centres = self.probe_windows()
        before = self.pictures(centres)
        program = self.spawn([INSTALLED], cwd=self.dir, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)

        def shows_the_moon():
            result = self.probe("matches", os.path.join(CURSORS, expected_phase()[0]), SIZE, 5)
            if result.returncode != 0:  # a band boundary just passed
                result = self.probe("matches", os.path.join(CURSORS, expected_phase()[0]), SIZE, 1)
            return result

        self.assert_everywhere(centres, shows_the_moon, "the Moon")
        program.send_signal(signal.SIGTERM)
        self.assertEqual(self.end_program(program)[0], 0)
        self.assert_as_before(centres, before, "the user's arrow, and the root's own cursor")

    def test_the_autostart_entry_names_the_installed_program(self):
        config = os.path.join(self.dir, "config")
        result = subprocess.run([INSTALLED, "--autostart"], env=dict(self.env, XDG_CONFIG_HOME=config),
                                capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stderr)
        with open(os.path.join(config, "autostart", "quillomere.desktop"), encoding="utf-8") as f:
            self.assertIn('Exec="%s"\n' % INSTALLED, f.read())


if __name__ == "__main__":
    unittest.main()
