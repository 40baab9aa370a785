#!/usr/bin/env python3
"""A tray host and notification server for the tests, on the session bus.

Owns org.kde.StatusNotifierWatcher (what a panel runs) and
org.freedesktop.Notifications, and prints one JSON line per thing it is told:
{"registered": SERVICE, "sender": NAME} and {"notify": [app, summary, body],
"actions": [...], "id": ID}, {"closed": ID}. Prints {"ready": true} once it
owns both names. With QUILLOMERE_FAKE_DROP set, the watcher drops every item
soon after it registers. Its capabilities are QUILLOMERE_NOTIFY_CAPABILITIES's,
comma-separated (body and actions unless told).
A line {"invoke": [ID, KEY]} on stdin is a click on a notification's action:
the server's ActionInvoked signal.
"""
import json
import os
import sys

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

WATCHER = "org.kde.StatusNotifierWatcher"
NOTIFICATIONS = "org.freedesktop.Notifications"


def say(record):
    print(json.dumps(record, ensure_ascii=False), flush=True)


class Watcher(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, "/StatusNotifierWatcher")
        self.items = []

    @dbus.service.method(WATCHER, in_signature="s", out_signature="", sender_keyword="sender")
    def RegisterStatusNotifierItem(self, service, sender=None):
        self.items.append(str(service))
        say({"registered": str(service), "sender": str(sender)})
        self.StatusNotifierItemRegistered(service)
        if os.environ.get("QUILLOMERE_FAKE_DROP"):
            GLib.timeout_add(50, self.drop, str(service))

    def drop(self, service):
        self.items.remove(service)
        self.StatusNotifierItemUnregistered(service)
        return False

    @dbus.service.signal(WATCHER, signature="s")
    def StatusNotifierItemUnregistered(self, service):
        pass

    @dbus.service.method(WATCHER, in_signature="s", out_signature="")
    def RegisterStatusNotifierHost(self, service):
        pass

    @dbus.service.signal(WATCHER, signature="s")
    def StatusNotifierItemRegistered(self, service):
        pass

    @dbus.service.method(dbus.PROPERTIES_IFACE, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        return self.GetAll(interface)[name]

    @dbus.service.method(dbus.PROPERTIES_IFACE, in_signature="s", out_signature="a{sv}")
    def GetAll(self, interface):
        return {
            "RegisteredStatusNotifierItems": dbus.Array(self.items, signature="s"),
            "IsStatusNotifierHostRegistered": True,
            "ProtocolVersion": dbus.Int32(0),
        }


class Notifications(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, "/org/freedesktop/Notifications")
        self.count = 0

    @dbus.service.method(NOTIFICATIONS, in_signature="susssasa{sv}i", out_signature="u")
    def Notify(self, app, replaces, icon, summary, body, actions, hints, timeout):
        self.count += 1
        say({"notify": [str(app), str(summary), str(body)], "actions": [str(a) for a in actions],
             "id": self.count})
        return dbus.UInt32(self.count)

    @dbus.service.signal(NOTIFICATIONS, signature="us")
    def ActionInvoked(self, id, key):
        pass

    @dbus.service.method(NOTIFICATIONS, in_signature="u", out_signature="")
    def CloseNotification(self, id):
        say({"closed": int(id)})

    @dbus.service.method(NOTIFICATIONS, in_signature="", out_signature="as")
    def GetCapabilities(self):
        return os.environ.get("QUILLOMERE_NOTIFY_CAPABILITIES", "body,actions").split(",")

    @dbus.service.method(NOTIFICATIONS, in_signature="", out_signature="ssss")
    def GetServerInformation(self):
        return ("fake", "tests", "1", "1.2")


def main():
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    names = [dbus.service.BusName(WATCHER, bus), dbus.service.BusName(NOTIFICATIONS, bus)]
    objects = [Watcher(bus), Notifications(bus)]
    say({"ready": True})
    loop = GLib.MainLoop()
    # Ends when the test closes our stdin.
    pending = [b""]

    def on_stdin(source, condition):
        # os.read, not readline: lines left in a Python buffer would wake no watch.
        chunk = os.read(sys.stdin.fileno(), 65536) if condition & GLib.IO_IN else b""
        if not chunk:
            loop.quit()
            return False
        pending[0] += chunk
        *lines, pending[0] = pending[0].split(b"\n")
        for line in lines:
            command = json.loads(line)
            if "invoke" in command:
                objects[1].ActionInvoked(dbus.UInt32(command["invoke"][0]), command["invoke"][1])
        return True

    GLib.io_add_watch(sys.stdin, GLib.IO_HUP | GLib.IO_IN, on_stdin)
    loop.run()
    del names, objects


if __name__ == "__main__":
    main()
