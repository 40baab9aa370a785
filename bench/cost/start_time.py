#!/usr/bin/python3
"""Start-up under Wine, timed from the moment `wine` is started: for
quillomere.exe until its first SetSystemCursor (Wine's fixme line for the
call) and until its tray icon (Shell_NotifyIconW, Wine's systray trace), for
quillomere-minimal-tray.exe until its tray icon, the whole of its start.
Started in turn, ROUNDS times each, each closed (WM_CLOSE) before the next.
Run by start.sh, in its Wine session (WINEPREFIX and DISPLAY set).

  start_time.py BIN_DIR SOAK_PROBE ROUNDS
"""
import os
import queue
import statistics
import subprocess
import sys
import threading
import time

CURSOR = b"SetSystemCursor"
TRAY = b":systray:"


def timed_start(bin_dir, exe, markers, probe, window):
    """Starts exe; seconds until each marker first appears in Wine's debug
    output. Then closes it."""
    env = dict(os.environ, WINEDEBUG="-all,fixme+cursor,trace+systray")
    start = time.monotonic()
    process = subprocess.Popen(["wine", exe], cwd=bin_dir, env=env, stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    lines = queue.Queue()

    def read():
        for line in process.stderr:
            lines.put((time.monotonic(), line))
        lines.put((time.monotonic(), None))

    threading.Thread(target=read, daemon=True).start()
    seen = {}
    deadline = start + 60
    while len(seen) < len(markers):
        try:
            when, line = lines.get(timeout=max(0.1, deadline - time.monotonic()))
        except queue.Empty:
            line = None
        if line is None:
            process.kill()
            sys.exit("start_time: %s gave no %s" % (exe, [m for m in markers if m not in seen]))
        for marker in markers:
            if marker in line and marker not in seen:
                seen[marker] = when - start
    # Closed by its window, as a user would, once it is up.
    for _ in range(100):
        if subprocess.run(["wine", probe, "close", window], capture_output=True).returncode == 0:
            break
        time.sleep(0.1)
    process.wait(timeout=30)
    return seen


def main():
    bin_dir, probe, rounds = sys.argv[1], sys.argv[2], int(sys.argv[3])
    program_cursor, program_tray, minimal_tray = [], [], []
    for _ in range(rounds):
        m = timed_start(bin_dir, "quillomere-minimal-tray.exe", [TRAY], probe, "minimal")
        minimal_tray.append(m[TRAY])
        p = timed_start(bin_dir, "quillomere.exe", [CURSOR, TRAY], probe, "quillomere")
        program_cursor.append(p[CURSOR])
        program_tray.append(p[TRAY])
    yardstick = statistics.median(minimal_tray)

    def row(what, values):
        median = statistics.median(values)
        return "| %s | %.3f s | %.3f–%.3f s | %.2f |" % (what, median, min(values), max(values), median / yardstick)

    print("Under Wine, from `wine` started, %d starts of each in turn:" % rounds)
    print()
    print("| until | median | range | × the yardstick's start |")
    print("|---|---:|---:|---:|")
    print(row("quillomere-minimal-tray.exe: its tray icon (the yardstick's whole start)", minimal_tray))
    print(row("quillomere.exe: its tray icon", program_tray))
    print(row("quillomere.exe: its first `SetSystemCursor`", program_cursor))


if __name__ == "__main__":
    main()
