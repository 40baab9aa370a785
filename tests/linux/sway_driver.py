#!/usr/bin/env python3
"""Run by desktops_test.py as an unprivileged user (sway refuses root), in a
session bus of its own: a headless sway whose swaybar is the tray and its
StatusNotifierWatcher, and the program (on the test's Xvfb, DISPLAY).
Prints one JSON line per step for the test to judge: {"registered": [...],
"title": TITLE} as swaybar's watcher has the item, then {"ended": STATUS,
"stderr": TEXT} after SIGTERM. Headless sway has no pointer device, so
nothing here can click on swaybar.
Arguments: PROGRAM RUNTIME_DIR."""
import json
import os
import subprocess
import sys
import time

import dbus

program_path, runtime = sys.argv[1:3]


def say(record):
    print(json.dumps(record, ensure_ascii=False), flush=True)


def wait_until(predicate, timeout=15.0):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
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
bus = dbus.SessionBus()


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
    program = subprocess.Popen([program_path], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    say({"registered": wait_until(registered)})
    item = registered()[0].split("/", 1) if registered() else None
    title = None
    if item:
        title = str(bus.get_object(item[0], "/" + item[1]).Get(
            "org.kde.StatusNotifierItem", "Title", dbus_interface=dbus.PROPERTIES_IFACE))
    say({"title": title})
    program.terminate()
    try:
        program.wait(timeout=10)
    except subprocess.TimeoutExpired:
        program.terminate()
        program.wait()
    say({"ended": program.returncode, "stderr": program.stderr.read()})
finally:
    sway.terminate()
    sway.wait()
