#!/usr/bin/env bash
# What putting the Moon back in place of a fresh arrow costs the Linux
# program: the system calls of its process (strace -c) over ROUNDS fresh
# theme-named windows under the pointer, each answered by one reinstall, on
# its own Xvfb and session bus.
#   bash bench/cost/linux_reinstall.sh ROUNDS BIN_DIR
# BIN_DIR holds quillomere, its cursors and quillomere-x11-probe. Prints the
# system calls per reinstall, those that touch files by name, and the
# busiest calls. Fails when a fresh arrow is not replaced by the Moon.
set -euo pipefail
rounds=${1:?rounds}
bin=$(cd "${2:?bin dir}" && pwd)
command -v strace >/dev/null || { echo "linux_reinstall: strace is not installed" >&2; exit 1; }
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT

exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
DISPLAY=":$(head -n1 "$work/display")"
export DISPLAY XCURSOR_THEME=DMZ-White XCURSOR_SIZE=24 LANG=C.UTF-8 TZ=UTC

# The inner script reads its own arguments, not this one's variables.
# shellcheck disable=SC2016
dbus-run-session -- bash -c '
  set -euo pipefail
  bin=$1 rounds=$2 work=$3
  probe=$bin/quillomere-x11-probe
  "$bin/quillomere" 2>/dev/null &
  pid=$!
  name=$("$bin/quillomere-phase" --json --at "$(date -u +%Y-%m-%dT%H:%M:%SZ)" | sed "s/.*\"cursorFile\":\"\([^.]*\).cur\".*/\1/")
  "$probe" matches "$bin/cursors/$name" 24 10 >/dev/null || { echo "linux_reinstall: no Moon at start" >&2; exit 1; }
  strace -c -o "$work/calls" -p "$pid" 2>/dev/null &
  tracer=$!
  sleep 1
  for i in $(seq "$rounds"); do
    x=$((100 + (i % 10) * 80)) y=$((100 + (i / 10 % 6) * 100))
    "$probe" warp $((x + 50)) $((y + 50)) >/dev/null
    { sleep 0.4; } | "$probe" fresh-window "$x" "$y" >/dev/null &
    holder=$!
    "$probe" matches "$bin/cursors/$name" 24 5 >/dev/null || { echo "linux_reinstall: round $i: the fresh arrow stayed" >&2; exit 1; }
    wait "$holder"
  done
  sleep 0.5
  kill -INT "$tracer"; wait "$tracer" || true
  kill -TERM "$pid"; wait "$pid" || true
  total=$(awk "\$NF == \"total\" {print \$(NF-2)}" "$work/calls")
  files=$(awk "\$NF ~ /^(openat|open|stat|newfstatat|statx|fstat|read|lseek|close|mmap|munmap)\$/ {s += \$4} END {print s + 0}" "$work/calls")
  echo "linux reinstall: $rounds fresh arrows, $total system calls: $(awk -v t="$total" -v r="$rounds" "BEGIN {printf \"%.1f\", t / r}") per reinstall"
  grep -E "^ +[0-9]" "$work/calls" | sort -k4 -n -r | head -8
' _ "$bin" "$rounds" "$work"
