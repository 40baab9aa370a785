#!/usr/bin/env bash
# How often the idle Linux program wakes: its voluntary context switches over
# a run on its own Xvfb and session bus, after the start has settled.
#   bash bench/cost/linux_wakeups.sh SECONDS BIN_DIR
# Prints the switches in the window and the rate per day. Each wake-up of the
# loop is at least one switch (the poll that sleeps again); a program that
# ticked every second would show about one a second.
set -euo pipefail
seconds=${1:?seconds}
bin=${2:?bin dir}
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT

exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp >/dev/null 2>&1 &
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
DISPLAY=":$(head -n1 "$work/display")"
export DISPLAY

# The inner script reads its own arguments, not this one's variables.
# shellcheck disable=SC2016
dbus-run-session -- bash -c '
  "$1/quillomere" 2>/dev/null &
  pid=$!
  sleep 3
  switches() { awk "/^voluntary_ctxt_switches/ {print \$2}" "/proc/$pid/status"; }
  before=$(switches)
  sleep "$2"
  after=$(switches)
  kill -TERM "$pid"; wait "$pid" || true
  woke=$((after - before))
  echo "linux wake-ups: $woke voluntary context switches in $2 s, $(awk -v w="$woke" -v s="$2" "BEGIN {printf \"%.0f\", w * 86400 / s}") a day"
' _ "$bin" "$seconds"
