# Sourced by the soak and cost scripts: a Wine prefix of their own (made once
# in the output folder, with the end-to-end tests' settings), a virtual X
# display, the shell's tray, and readings of a Wine process from /proc.
# shellcheck shell=bash

bench_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
# shellcheck source=tests/e2e/lib.sh
source "$bench_root/tests/e2e/lib.sh"

# bench_session OUT_DIR BIN_DIR: checks the programs, prepares the prefix,
# starts the display and waits for the tray. Sets BENCH_OUT, BENCH_BIN,
# BENCH_E2E_PROBE, BENCH_PROBE.
bench_session() {
  BENCH_OUT=$1
  BENCH_BIN=$(cd "$2" && pwd)
  BENCH_E2E_PROBE="$BENCH_BIN/quillomere-e2e-probe.exe"
  # shellcheck disable=SC2034  # read by the scripts that source this one
  BENCH_PROBE="$BENCH_BIN/quillomere-soak-probe.exe"
  # The end-to-end helpers read these.
  E2E_PROBE=$BENCH_E2E_PROBE
  E2E_BIN=$BENCH_BIN
  local file
  for file in quillomere.exe quillomere-minimal-tray.exe quillomere-e2e-probe.exe quillomere-soak-probe.exe \
    default.cur moon{1..20}.cur; do
    [ -f "$BENCH_BIN/$file" ] || e2e_fail "$BENCH_BIN/$file is missing (build the mingw preset)"
  done
  mkdir -p "$BENCH_OUT"
  BENCH_OUT=$(cd "$BENCH_OUT" && pwd)
  E2E_OUT=$BENCH_OUT
  local prefix="$BENCH_OUT/wineprefix"
  if [ ! -f "$prefix/.quillomere-ready" ]; then
    bash "$bench_root/tests/e2e/prepare_prefix.sh" "$prefix"
  fi
  # The end-to-end tests' cleanup: the programs started, Wine and the display.
  E2E_CASE=$(basename "$0" .sh)
  E2E_PIDS=()
  trap e2e_cleanup EXIT
  e2e_start_xvfb "$BENCH_OUT"
  e2e_use_prefix "$prefix"
  wine "$BENCH_E2E_PROBE" wait-shell || e2e_fail "the shell's tray did not come up"
}

# bench_start EXE: starts a program of BENCH_BIN from that folder, quietly;
# sets BENCH_PID to the Linux process that runs it.
bench_start() {
  (cd "$BENCH_BIN" && WINEDEBUG=-all exec wine "$1") >"$BENCH_OUT/${1%.exe}.log" 2>&1 &
  BENCH_PID=$!
  E2E_PIDS+=("$BENCH_PID")
}

# Readings of a Linux process: resident and peak resident memory (KiB), open
# file descriptors, CPU time (user + system, in clock ticks).
bench_rss_kb() { awk '/^VmRSS:/ { print $2 }' "/proc/$1/status"; }
bench_peak_kb() { awk '/^VmHWM:/ { print $2 }' "/proc/$1/status"; }
bench_fds() { find "/proc/$1/fd" -mindepth 1 -maxdepth 1 2>/dev/null | wc -l; }
# Fields 14 and 15 of stat, counted after the command name, which may hold spaces.
bench_cpu_ticks() { sed 's/^.*) //' "/proc/$1/stat" | awk '{ print $12 + $13 }'; }

# A value from a line of "key=value" pairs.
bench_field() { printf '%s\n' "$1" | tr ' ' '\n' | sed -n "s/^$2=//p"; }
