#!/usr/bin/env python3
"""Run by desktops_test.py as an unprivileged user (sway refuses root), in a
session bus of its own: a headless sway whose swaybar is the tray and its
StatusNotifierWatcher, and the program (on the test's Xvfb, DISPLAY).
Prints one JSON line per step for the test to judge: {"registered": [...],
"title": TITLE} as swaybar's watcher has the item; {"dropped": BOOL,
"back": SECONDS or null} when a bus name that is a prefix of the program's
leaves (swaybar's watcher then drops the program's item too); with mako as
the notification server, {"mako": {"capabilities": [...], "menu": {...}}}
for the menu a right click on swaybar shows (the item's ContextMenu), then
{"ended": STATUS, "left": [...], "stderr": TEXT} after its 終了 action,
with the notifications mako still shows. Headless sway has no pointer device, so
nothing here can click on swaybar.
Arguments: PROGRAM RUNTIME_DIR."""
import json
import os
import subprocess
import sys
import time

import dbus
import dbus.mainloop.glib
from gi.repository import GLib

program_path, runtime = sys.argv[1:3]


def say(record):
    print(json.dumps(record, ensure_ascii=False), flush=True)


def wait_until(predicate, timeout=15.0):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        pump()
        value = predicate()
        if value:
            return value
        time.sleep(0.1)
    return predicate()


config = os.path.join(runtime, "sway.conf")
with open(config, "w") as f:
    f.write("output HEADLESS-1 resolution 800x600\nbar {\n  position top\n  status_command true\n}\n")
env = dict(os.environ, WLR_BACKENDS="headless", WLR_LIBINPUT_NO_DEVICES="1", WLR_RENDERER="pixman",
           XDG_RUNTIME_DIR=runtime)
sway = subprocess.Popen(["sway", "-c", config], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
mako = None
dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
bus = dbus.SessionBus()
dropped = []
bus.add_signal_receiver(lambda item: dropped.append((str(item), time.monotonic())),
                        signal_name="StatusNotifierItemUnregistered", dbus_interface="org.kde.StatusNotifierWatcher")


def pump():
    while GLib.MainContext.default().iteration(False):
        pass


def icon_shown():
    """Whether swaybar draws the icon: the Moon's yellow rim in the bar's
    right end (the bar is grey and white text, the tray at its right)."""
    shot = subprocess.run(["grim", "-t", "ppm", "-"], env=dict(env, WAYLAND_DISPLAY=socket), capture_output=True)
    if shot.returncode != 0:
        return False
    _, size, _, pixels = shot.stdout.split(b"\n", 3)
    width, _ = map(int, size.split())
    yellow = 0
    for y in range(0, 30):
        for x in range(width - 120, width):
            r, g, b = pixels[(y * width + x) * 3:(y * width + x) * 3 + 3]
            yellow += r > 180 and g > 140 and b < 110
    return yellow >= 6


def registered():
    try:
        watcher = bus.get_object("org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher")
        return [str(s) for s in watcher.Get("org.kde.StatusNotifierWatcher", "RegisteredStatusNotifierItems",
                                            dbus_interface=dbus.PROPERTIES_IFACE)]
    except dbus.DBusException:
        return None


try:
    if not wait_until(lambda: registered() is not None):
        say({"error": "swaybar took no watcher name"})
        sys.exit(1)
    # A connection whose unique name :1.N is a prefix of the program's
    # (:1.N0 to :1.N9): the names are handed out in order, so the count is
    # moved on to N0 first.
    prefix = dbus.bus.BusConnection(os.environ["DBUS_SESSION_BUS_ADDRESS"])
    number = int(prefix.get_unique_name().rsplit(".", 1)[1])
    while True:
        filler = dbus.bus.BusConnection(os.environ["DBUS_SESSION_BUS_ADDRESS"])
        reached = int(filler.get_unique_name().rsplit(".", 1)[1])
        filler.close()
        if reached + 1 >= number * 10:
            break
    socket = None
    if wait_until(lambda: [n for n in os.listdir(runtime) if n.startswith("wayland-") and not n.endswith(".lock")]):
        socket = [n for n in os.listdir(runtime) if n.startswith("wayland-") and not n.endswith(".lock")][0]
        mako = subprocess.Popen(["mako"], env=dict(env, WAYLAND_DISPLAY=socket), stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
        wait_until(lambda: bus.name_has_owner("org.freedesktop.Notifications"))
    program = subprocess.Popen([program_path], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    say({"registered": wait_until(registered)})
    item = registered()[0].split("/", 1) if registered() else None
    title = None
    if item:
        title = str(bus.get_object(item[0], "/" + item[1]).Get(
            "org.kde.StatusNotifierItem", "Title", dbus_interface=dbus.PROPERTIES_IFACE))
    say({"title": title})
    if item:
        ours = item[0]
        drawn = bool(socket and wait_until(icon_shown, timeout=5))
        prefix.close()
        seen = wait_until(lambda: [at for name, at in dropped if name.split("/")[0] == ours], timeout=5)
        back = drawn_again = None
        if seen:
            if wait_until(lambda: any(s.split("/")[0] == ours for s in (registered() or [])), timeout=1):
                back = time.monotonic() - seen[0]
            # swaybar draws it again when the watcher says so; the bar
            # redraws on its own time, so the picture gets a little longer.
            drawn_again = wait_until(icon_shown, timeout=2)
        say({"dropped": bool(seen), "back": back, "drawn": drawn, "drawn_again": drawn_again, "prefix": number,
             "item": ours})
    if item and mako:
        server = bus.get_object("org.freedesktop.Notifications", "/org/freedesktop/Notifications")
        capabilities = [str(c) for c in server.GetCapabilities(dbus_interface="org.freedesktop.Notifications")]
        mine = dbus.Interface(bus.get_object("org.freedesktop.Notifications", "/fr/emersion/Mako"),
                              "fr.emersion.Mako")

        def listed():
            return [{str(k): (dict((str(a), str(b)) for a, b in v.items()) if isinstance(v, dbus.Dictionary)
                              else (int(v) if isinstance(v, (dbus.UInt32, dbus.Int32)) else str(v)))
                     for k, v in n.items()} for n in mine.ListNotifications()]

        bus.get_object(item[0], "/" + item[1]).ContextMenu(0, 0, dbus_interface="org.kde.StatusNotifierItem")
        menu = wait_until(lambda: [n for n in listed() if n.get("actions")], timeout=5)
        say({"mako": {"capabilities": capabilities, "menu": menu[0] if menu else None}})
        if menu:
            mine.InvokeAction(dbus.UInt32(menu[0]["id"]), "quit")
    if not (item and mako):
        program.terminate()
    try:
        program.wait(timeout=10)
    except subprocess.TimeoutExpired:
        program.terminate()
        program.wait()
    left = None
    if mako:
        time.sleep(0.5)  # the closings the program sent on its way out
        left = [n.get("summary") for n in listed()] if item else None
    say({"ended": program.returncode, "left": left, "stderr": program.stderr.read()})
finally:
    if mako:
        mako.terminate()
        mako.wait()
    sway.terminate()
    sway.wait()
