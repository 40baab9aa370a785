#!/usr/bin/env bash
# Builds Quillomere and starts it.
#
#   bash scripts/run.sh          the native Linux program
#   bash scripts/run.sh --wine   the Windows program under Wine (scripts/run-wine.sh)
#
# With a desktop (DISPLAY set) it starts the program there and reports what
# the desktop then shows: the arrow read back from the X server (its name,
# its size and whether it is the phase picture for now) and whether a tray
# took the icon; end it from the icon's menu (終了), with Ctrl+C or with
# `quillomere --quit`. Without a session bus there is no icon, and it says
# so; it never starts a bus of its own on that desktop. Without one, it starts a virtual display and a session
# bus, runs the program there, reports the same and saves a screenshot with
# the pointer drawn in. From a terminal it then runs until Ctrl+C; otherwise
# it ends the program after the report.
#
# It installs only what the native program needs; --wine and scripts/test.sh
# install the rest.
#
# QUILLOMERE_BUILD_DIR picks another build folder (default build/native).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
root=$PWD

if [ "${1:-}" = "--wine" ]; then
  shift
  exec bash scripts/run-wine.sh "$@"
fi
if [ $# -gt 0 ]; then
  echo "usage: bash scripts/run.sh [--wine]" >&2
  exit 2
fi

bash scripts/install-deps.sh --native
build=${QUILLOMERE_BUILD_DIR:-build/native}
cmake --preset native -B "$build" >/dev/null
cmake --build "$build" -j"$(nproc)" --target quillomere quillomere-x11-probe quillomere-phase
bin="$root/$build/bin"

# The session bus the program connects to, as sd-bus finds it, or nothing.
# Never "autolaunch:": asking through it would start a bus daemon that
# nobody ends.
session_bus() {
  case "${DBUS_SESSION_BUS_ADDRESS:-}" in
    "" | autolaunch:*) ;;
    *) echo "$DBUS_SESSION_BUS_ADDRESS"; return ;;
  esac
  if [ -n "${XDG_RUNTIME_DIR:-}" ] && [ -S "$XDG_RUNTIME_DIR/bus" ]; then echo "unix:path=$XDG_RUNTIME_DIR/bus"; fi
}

# What the X server shows now, and whether a tray took the icon (sets tray).
tray=no
report() {
  local expected size
  expected=$("$bin/quillomere-phase" --json | sed -n 's/.*"cursorFile":"\([^"]*\)\.cur".*/\1/p')
  size=$("$bin/quillomere-x11-probe" read | sed -n 's/.* width=\([0-9]*\) .*/\1/p')
  if "$bin/quillomere-x11-probe" matches "$bin/cursors/$expected" "${size:-24}" 3 >/dev/null; then
    "$bin/quillomere-x11-probe" read | sed 's/^/- The X server shows: /'
    echo "- That is $bin/cursors/$expected at $size px, pixel for pixel: the Moon of now."
  else
    echo "- Where the pointer is, the X server does not show the Moon ($("$bin/quillomere-x11-probe" read));" \
      "that window may have an arrow of its own (see docs/linux.md); the log: $log" >&2
    return 1
  fi
  tray=no
  local bus
  bus=$(session_bus)
  if [ -z "$bus" ]; then
    echo "- No session bus: no tray icon and no menu; end it with Ctrl+C or $bin/quillomere --quit."
  elif dbus-send --bus="$bus" --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.kde.StatusNotifierWatcher 2>/dev/null | grep -q "boolean true"; then
    tray=yes
    echo "- A StatusNotifierWatcher runs: the icon is in its tray."
  else
    echo "- No StatusNotifierWatcher runs on this session bus: no tray icon (see docs/linux.md); end it with" \
      "Ctrl+C or $bin/quillomere --quit."
  fi
}

if [ -n "${DISPLAY:-}" ]; then
  log=$(mktemp --tmpdir quillomere.XXXXXX.log)
  "$bin/quillomere" 2> >(tee "$log" >&2) &
  program=$!
  trap 'kill -TERM "$program" 2>/dev/null || true' INT TERM
  echo "Started quillomere on $DISPLAY."
  sleep 1
  if kill -0 "$program" 2>/dev/null; then
    report || true
    if [ "$tray" = yes ]; then
      echo "To end it: choose 終了 (Exit) from the icon's menu, press Ctrl+C here or run $bin/quillomere --quit."
    else
      echo "To end it: press Ctrl+C here or run $bin/quillomere --quit."
    fi
  fi
  wait "$program" || true
  wait "$program" 2>/dev/null || true
  exit 0
fi

# No desktop: a virtual one with a session bus of its own.
if [ -z "${QUILLOMERE_RUN_IN_SESSION:-}" ]; then
  exec env QUILLOMERE_RUN_IN_SESSION=1 dbus-run-session -- bash "$0"
fi
run_dir="$root/$build/run"
mkdir -p "$run_dir"
# shellcheck source=scripts/xvfb.sh
source scripts/xvfb.sh
quillomere_start_xvfb "$run_dir"
log="$run_dir/quillomere.log"

"$bin/quillomere" >"$log" 2>&1 &
program=$!
stop() {
  trap - INT TERM EXIT
  if kill -0 "$program" 2>/dev/null; then
    kill -TERM "$program"
    wait "$program" || true
    echo "quillomere ended."
  fi
  kill "$QUILLOMERE_XVFB_PID" 2>/dev/null || true
}
trap stop EXIT
trap 'exit 0' INT TERM

echo "No DISPLAY: started a virtual display $DISPLAY and quillomere on it."
"$bin/quillomere-x11-probe" warp 512 384
sleep 1
report || exit 1
"$bin/quillomere-x11-probe" screenshot "$run_dir/screenshot.ppm"
convert "$run_dir/screenshot.ppm" "$run_dir/screenshot.png" && rm -f "$run_dir/screenshot.ppm"
echo "- Screenshot with the pointer drawn in: $run_dir/screenshot.png"
echo "The program's log: $log"
if [ -t 0 ]; then
  echo "To end it: press Ctrl+C here."
  wait "$program" || true
fi
