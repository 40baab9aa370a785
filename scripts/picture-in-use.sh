#!/usr/bin/env bash
# Makes the README's picture of the program in use, from a real run: on a
# virtual display of its own, a real window manager (openbox), a real tray
# (status-notifier-watcher and gtk-sni-tray-standalone, the host the tests
# use) and a window (zenity's calendar); quillomere in English, the pointer
# moved onto its icon until the tray shows its tip, then the screen with the
# pointer as the X server shows it (XFixesGetCursorImage, through the probe).
#
#   bash scripts/picture-in-use.sh [BUILD_DIR] [OUT.png]
#     default build/native and docs/images/in-use.png
#
# Needs the native build (quillomere, quillomere-x11-probe, the cursors) and
# the test packages of scripts/install-deps.sh.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
build=$(cd "${1:-build/native}" && pwd)
out=${2:-docs/images/in-use.png}
bin="$build/bin"

if [ -z "${QUILLOMERE_PICTURE_IN_SESSION:-}" ]; then
  exec env QUILLOMERE_PICTURE_IN_SESSION=1 dbus-run-session -- bash "$0" "$build" "$out"
fi

work=$(mktemp -d)
pids=()
cleanup() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
# shellcheck source=scripts/xvfb.sh
source scripts/xvfb.sh
quillomere_start_xvfb "$work"
pids+=("$QUILLOMERE_XVFB_PID")
probe() { "$bin/quillomere-x11-probe" "$@"; }
# until SECONDS COMMAND...: waits for a condition, never a fixed time.
until_true() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@" >/dev/null 2>&1; do
    [ "$SECONDS" -lt "$deadline" ] || { echo "picture: timed out waiting for: $*" >&2; return 1; }
    sleep 0.1
  done
}
sni() { dbus-send --session --print-reply --dest=org.kde.StatusNotifierWatcher /StatusNotifierWatcher \
  org.freedesktop.DBus.Properties.Get string:org.kde.StatusNotifierWatcher "string:$1"; }
registered() { sni RegisteredStatusNotifierItems | grep -q "string \""; }
host_up() { sni IsStatusNotifierHostRegistered | grep -q true; }

# A pointer of 48 px, which the Moon follows, so that the picture shows it.
export LANG=en_US.UTF-8 LC_ALL=en_US.UTF-8 HOME="$work" XDG_CONFIG_HOME="$work/config" XCURSOR_SIZE=48
xsetroot -solid '#2e3a4f'
openbox --sm-disable >/dev/null 2>&1 &
pids+=($!)
until_true 20 probe owner WM_S0
status-notifier-watcher >/dev/null 2>&1 &
pids+=($!)
NO_AT_BRIDGE=1 gtk-sni-tray-standalone --top --size 32 >/dev/null 2>&1 &
pids+=($!)
until_true 20 host_up
GTK_A11Y=none NO_AT_BRIDGE=1 zenity --calendar --title "Calendar" --text "A window of another program" >/dev/null 2>&1 &
pids+=($!)
until_true 20 xdotool search --onlyvisible --name Calendar
xdotool windowmove "$(xdotool search --onlyvisible --name Calendar | head -1)" 200 130

"$bin/quillomere" --no-theme 2>"$work/quillomere.log" &
program=$!
pids+=("$program")
until_true 20 registered

# The icon: the first of the bar along the top edge, at the left.
icon_x=18 icon_y=18
# Moved in small steps onto the icon, as a hand would: GTK's tip wants a
# motion that rests.
for step in 60 40 20 8 0; do
  xdotool mousemove $((icon_x + step)) $((icon_y + step))
  sleep 0.05
done
tip_open() { xdotool search --onlyvisible --class gtk-sni-tray-standalone | wc -l | grep -qv '^1$'; }
until_true 20 tip_open
sleep 0.5  # the tip's fade-in: a picture, not a condition
probe screenshot "$work/screen.ppm"
convert "$work/screen.ppm" -crop 640x450+0+0 +repage "$out"
kill -TERM "$program"
wait "$program" || true
echo "picture: $out ($(head -1 "$work/quillomere.log"))"
