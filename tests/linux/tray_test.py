"""The tray icon over D-Bus, as a tray host sees it: registration, the
phase in the title, tip and menu, the icon, the menu's two commands, and
calls that make no sense."""
import datetime
import json
import os
import signal
import time
import unittest

import dbus

from e2e_session import Session, TrayClient, expected_phase, expected_record

VERSION_BODY = "Quillomere Version 0.13\n\nhttps://quillomere.example/"
END, VERSION = 3, 5


def events_line(japanese=True):
    """The tip's second line for now, in UTC (the tests' TZ), the sooner first."""
    record = expected_record()
    events = []
    for key, ja, en in (("nextFullMoon", "満月", "Full Moon"), ("nextNewMoon", "新月", "New Moon")):
        # To the nearest minute, as an almanac gives it: the event lies in
        # the second before the one the command names.
        at = datetime.datetime.strptime(record[key], "%Y-%m-%dT%H:%M:%SZ") + datetime.timedelta(seconds=29)
        if japanese:
            events.append((at, "%s %d月%d日 %d:%02d" % (ja, at.month, at.day, at.hour, at.minute)))
        else:
            events.append((at, "%s %s %d %d:%02d" % (en, at.strftime("%b"), at.day, at.hour, at.minute)))
    return ("・" if japanese else " · ").join(text for _, text in sorted(events))


class TrayIcon(Session):
    def start_with_host(self, env=None, host_env=None):
        self.start_host(env=host_env)
        program = self.start_program(env=env)
        service = self.host_record("registered")["registered"]
        return program, TrayClient(service)

    def test_what_the_host_reads(self):
        self.start_host()
        # Japanese for a Japanese user, as the program always spoke; English
        # for the rest. The locale need not be installed: only the variables
        # count.
        cases = (
            (dict(LANG="ja_JP.UTF-8"), True, "終了", "バージョン"),
            (dict(LANG="en_US.UTF-8", LC_MESSAGES="ja_JP.UTF-8"), True, "終了", "バージョン"),
            (dict(LANG="en_US.UTF-8"), False, "Exit", "Version"),
            (dict(LANG="ja_JP.UTF-8", LC_MESSAGES="de_DE.UTF-8"), False, "Exit", "Version"),
            (dict(LANG="C.UTF-8"), False, "Exit", "Version"),
        )
        for extra, japanese, end, version in cases:
            with self.subTest(**extra):
                program = self.start_program(env=dict(self.env, **extra))
                tray = TrayClient(self.host_record("registered")["registered"])
                _, line = expected_phase(japanese=japanese)
                self.assertEqual(tray.prop("Id"), "quillomere")
                self.assertEqual(tray.prop("Status"), "Active")
                self.assertEqual(tray.prop("Category"), "ApplicationStatus")
                self.assertTrue(tray.prop("ItemIsMenu"))
                self.assertEqual(tray.prop("Title"), "Quillomere: " + line + " / " + events_line(japanese))
                icon_name, icon, title, text = tray.prop("ToolTip")
                # lxqt-panel shows the title alone: the phase must be in it.
                self.assertEqual((title, text), ("Quillomere: " + line, events_line(japanese)))
                sizes = []
                for width, height, argb in tray.prop("IconPixmap"):
                    self.assertEqual(len(argb), width * height * 4)
                    sizes.append((int(width), int(height)))
                self.assertEqual(sizes, [(s, s) for s in (16, 22, 24, 32, 48, 64)])
                self.assertEqual(tray.labels(), [
                    (1, line, "standard", False),
                    (6, events_line(japanese), "standard", False),
                    (2, "", "separator", True),
                    (END, end, "standard", True),
                    (4, "", "separator", True),
                    (VERSION, version, "standard", True),
                ])
                program.send_signal(signal.SIGTERM)
                self.assertEqual(self.end_program(program)[0], 0)

    def test_version_shows_the_notification(self):
        program, tray = self.start_with_host()
        for group in (False, True):
            with self.subTest(group=group):
                tray.click(VERSION, group=group)
                self.assertEqual(self.host_record("notify")["notify"], ["Quillomere", "Quillomere", VERSION_BODY])
        self.assertIsNone(program.poll())

    def invoke(self, notification, key):
        self.host.stdin.write(json.dumps({"invoke": [notification, key]}) + "\n")
        self.host.stdin.flush()

    def test_hosts_that_call_the_items_own_methods_get_the_lines_and_the_two_commands(self):
        # swaybar opens no exported menu: it calls ContextMenu, Activate and
        # SecondaryActivate. In Japanese, the words the actions carry.
        program, tray = self.start_with_host(env=dict(self.env, LANG="ja_JP.UTF-8"))
        _, line = expected_phase()
        lines = line + "\n" + events_line()
        item = dbus.Interface(tray.item, "org.kde.StatusNotifierItem")
        for method in ("Activate", "SecondaryActivate"):
            with self.subTest(method=method):
                getattr(item, method)(0, 0)
                record = self.host_record("notify")
                self.assertEqual((record["notify"], record["actions"]), (["Quillomere", "Quillomere", lines], []))
        item.ContextMenu(0, 0)
        menu = self.host_record("notify")
        self.assertEqual((menu["notify"], menu["actions"]),
                         (["Quillomere", "Quillomere", lines], ["quit", "終了", "version", "バージョン"]))
        # Another program's notification with an action of the same name.
        self.invoke(menu["id"] + 100, "quit")
        self.invoke(menu["id"], "no-such-action")
        self.invoke(menu["id"], "version")
        version = self.host_record("notify")
        self.assertEqual(version["notify"], ["Quillomere", "Quillomere", VERSION_BODY])
        self.assertIsNone(program.poll())
        self.invoke(menu["id"], "quit")
        self.assertEqual(self.end_program(program)[0], 0)
        # The resident menu stays on screen after 終了 unless the program
        # closes it; the lines and the version go too.
        closed = {self.host_record("closed")["closed"] for _ in range(4)}
        self.assertEqual(closed, {menu["id"], version["id"], menu["id"] - 1, menu["id"] - 2})

    def test_a_server_without_actions_gets_the_commands_words(self):
        program, tray = self.start_with_host(env=dict(self.env, LANG="ja_JP.UTF-8"),
                                             host_env=dict(self.env, QUILLOMERE_NOTIFY_CAPABILITIES="body"))
        _, line = expected_phase()
        dbus.Interface(tray.item, "org.kde.StatusNotifierItem").ContextMenu(0, 0)
        menu = self.host_record("notify")
        self.assertEqual((menu["notify"], menu["actions"]),
                         (["Quillomere", "Quillomere", "%s\n%s\n\n%s\n終了: quillomere --quit" % (
                             line, events_line(), VERSION_BODY.split("\n")[0])], []))
        program.send_signal(signal.SIGTERM)
        self.assertEqual(self.end_program(program)[0], 0)
        self.assertEqual(self.host_record("closed")["closed"], menu["id"])

    def test_end_restores_the_arrow_and_removes_the_icon(self):
        centres = self.probe_windows()
        before = self.pictures(centres)
        for group in (False, True):
            with self.subTest(group=group):
                program, tray = self.start_with_host()
                self.wait_for_moon()
                tray.click(END, group=group)
                self.assertEqual(self.end_program(program)[0], 0)
                self.assert_as_before(centres, before, "the user's arrow")
                self.assertFalse(tray.bus.name_has_owner("org.quillomere.Quillomere"))
                self.host.stdin.close()
                self.host.wait()

    def test_a_watcher_that_keeps_dropping_the_icon_gets_it_a_few_times_not_in_a_loop(self):
        self.start_host(env=dict(self.env, QUILLOMERE_FAKE_DROP="1"))
        program = self.start_program()
        senders = {self.host_record("registered")["sender"] for _ in range(1 + 5)}
        self.assertEqual(len(senders), 1)
        time.sleep(2.5)  # more than the gap between two tries: no seventh comes
        self.assertFalse([r for r in self.backlog if "registered" in r] or not self.host_lines.empty())
        self.assertIsNone(program.poll())
        program.send_signal(signal.SIGTERM)
        status, err = self.end_program(program)
        self.assertEqual(status, 0)
        self.assertEqual(err.count("dropped the icon again and again"), 1, err)

    def test_registers_when_a_tray_appears_and_again_when_it_restarts(self):
        program = self.start_program()
        self.wait_for_moon()  # no tray: the pointer changes all the same
        for _ in range(2):
            self.start_host()
            self.host_record("registered")
            self.host.kill()
            self.host.wait()
        self.assertIsNone(program.poll())

    def test_on_wayland_it_says_so_once_and_keeps_the_x11_pointer_and_the_icon(self):
        centres = self.probe_windows()
        self.start_host()
        # A desktop with no cursor theme setting the program knows: no
        # GSettings schema (an empty data folder), no desktop named.
        no_schemas = os.path.join(self.dir, "no-schemas")
        os.makedirs(no_schemas)
        program = self.start_program(env=dict(self.env, WAYLAND_DISPLAY="wayland-0", XDG_SESSION_TYPE="wayland",
                                              XDG_DATA_DIRS=no_schemas))
        self.host_record("registered")
        self.assertIn("Wayland", self.host_record("notify")["notify"][2])
        name = self.wait_for_moon()
        self.assert_everywhere(centres, lambda: self.shows_file(name), "the Moon under XWayland")
        program.send_signal(signal.SIGTERM)
        status, err = self.end_program(program)
        self.assertEqual(status, 0)
        self.assertEqual(err.count("Wayland"), 1, err)

    def test_calls_that_make_no_sense_get_errors_and_change_nothing(self):
        program, tray = self.start_with_host()
        menu = tray.menu
        # Sent as they are, with the signature given, past the proxy's checks.
        bad_calls = [
            ("GetLayout", "iias", (99, -1, [])),
            ("GetProperty", "is", (99, "label")),
            ("GetProperty", "is", (END, "no-such-property")),
            ("Event", "sss", ("not", "an", "event")),
            ("Event", "is", (END, "clicked")),
            ("EventGroup", "as", (["clicked"],)),
            ("GetLayout", "sias", ("0", -1, [])),
            ("AboutToShowGroup", "i", (0,)),
            ("NoSuchMethod", "", ()),
        ]
        for method, signature, args in bad_calls:
            with self.subTest(method=method, signature=signature):
                with self.assertRaises(dbus.DBusException):
                    tray.bus.call_blocking(tray.service, "/MenuBar", "com.canonical.dbusmenu", method, signature,
                                           args)
        # Unknown ids in the group calls come back as errors, not as actions.
        self.assertEqual(list(menu.EventGroup([(77, "clicked", dbus.Int32(0, variant_level=1), dbus.UInt32(0))])),
                         [77])
        self.assertEqual([list(x) for x in menu.AboutToShowGroup([0, 77])], [[], [77]])
        # Not a click: nothing happens.
        menu.Event(END, "hovered", dbus.Int32(0, variant_level=1), dbus.UInt32(0))
        self.assertIsNone(program.poll())
        _, line = expected_phase(japanese=False)  # the tests' C.UTF-8
        self.assertEqual(tray.labels()[0][1], line)
        program.send_signal(signal.SIGTERM)
        self.assertEqual(self.end_program(program)[0], 0)


if __name__ == "__main__":
    unittest.main()
