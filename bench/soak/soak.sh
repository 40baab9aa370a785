#!/usr/bin/env bash
# Endurance of quillomere.exe under Wine: runs it for a set time while it
# opens and closes the tray menu, shows and closes the version box, loses and
# gets back its icon ("TaskbarCreated"), and is told the cursor settings
# changed (WM_SETTINGCHANGE, SPI_SETCURSORS); records its memory and handles
# after every round, and ends it through the menu.
#
#   bash bench/soak/soak.sh [SECONDS [MINGW_BIN_DIR [OUT_DIR]]]
#   defaults: 1800, build/mingw/bin, build/soak
# QUILLOMERE_SOAK_ROUNDS picks the actions of each round, to find what a
# growth comes from: any of "menu version taskbar cursors" (all by default).
#
# Fails when the program stops answering (no WM_NULL reply within 5 s), ends
# on its own, does not end through the menu with status 0, or when its
# resident memory, file descriptors or open handles keep growing: after the
# first fifth of the run, every sample of the last third above every sample
# of the first third (for memory by more than a margin, see below). Writes
# soak.csv and summary.txt in OUT_DIR.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=bench/soak/wine_session.sh
source "$here/wine_session.sh"

seconds=${1:-1800}
[[ "$seconds" =~ ^[0-9]+$ ]] && [ "$seconds" -ge 30 ] || e2e_fail "SECONDS must be a whole number, 30 or more"
rounds=${QUILLOMERE_SOAK_ROUNDS:-menu version taskbar cursors}
for action in $rounds; do
  case "$action" in
    menu | version | taskbar | cursors) ;;
    *) e2e_fail "unknown action in QUILLOMERE_SOAK_ROUNDS: $action" ;;
  esac
done
bench_session "${3:-build/soak}" "${2:-build/mingw/bin}"
csv="$BENCH_OUT/soak.csv"
summary="$BENCH_OUT/summary.txt"

no_program_window() { ! e2e_program_window_shown; }
box_shown() { wine "$BENCH_E2E_PROBE" box-text Quillomere; }
box_gone() { ! box_shown; }

# Without a window manager the keyboard goes where the pointer is: the menu
# and the box are worked with the mouse, as a user would.
close_menu() {
  xdotool mousemove 600 500 click 1
  e2e_wait 10 "the menu to close" no_program_window
}

round_menu() {
  e2e_open_menu
  close_menu
}

round_version() {
  e2e_open_menu
  e2e_choose_menu_item last
  e2e_wait 10 "the version box" box_shown
  local point
  point=$(wine "$BENCH_E2E_PROBE" box-button Quillomere | tr -d '\r') || e2e_fail "no button in the version box"
  # shellcheck disable=SC2086 # "x y"
  xdotool mousemove $point
  sleep 0.3
  xdotool click 1
  e2e_wait 10 "the version box to close" box_gone
  e2e_wait 10 "no window of the program" no_program_window
}

round_taskbar() {
  wine "$BENCH_E2E_PROBE" drop-icon || e2e_fail "could not remove the icon"
  e2e_wait 10 "the icon to go" e2e_tray_hidden
  wine "$BENCH_E2E_PROBE" taskbar-created
  e2e_wait 10 "the icon to come back after TaskbarCreated" e2e_tray_shown
}

round_cursors() { wine "$BENCH_E2E_PROBE" cursor-scheme; }

sample() {
  local round=$1 line status=0
  e2e_running "$BENCH_PID" || e2e_fail "quillomere.exe ended on its own in round $round"
  line=$(wine "$BENCH_PROBE" stats quillomere | tr -d '\r') || status=$?
  [ "$status" -ne 3 ] || e2e_fail "quillomere.exe did not answer within 5 s in round $round"
  [ "$status" -eq 0 ] || e2e_fail "Form1 not found in round $round"
  printf '%s,%s,%s,%s,%s,%s,%s\n' "$((SECONDS - start))" "$round" "$(bench_rss_kb "$BENCH_PID")" \
    "$(bench_fds "$BENCH_PID")" "$(bench_field "$line" handles)" "$(bench_field "$line" workingSet)" \
    "$(bench_field "$line" replyMs)" >>"$csv"
}

bench_start quillomere.exe
e2e_wait 30 "the tray icon" e2e_tray_shown
e2e_wait 30 "Form1" wine "$BENCH_PROBE" stats quillomere
echo "seconds,round,rss_kb,fds,handles,working_set,reply_ms" >"$csv"
start=$SECONDS
deadline=$((SECONDS + seconds))
round=0
sample 0
while [ "$SECONDS" -lt "$deadline" ]; do
  round=$((round + 1))
  for action in $rounds; do "round_$action"; done
  sleep 1
  sample "$round"
done

# The end, through the menu.
e2e_open_menu
e2e_choose_menu_item first
status=0
e2e_wait_exit "$BENCH_PID" 30 || status=$?
[ "$status" -eq 0 ] || e2e_fail "quillomere.exe ended through the menu with status $status"
e2e_wait 10 "the tray icon to go" e2e_tray_hidden

# Growth: the columns rss_kb (3), fds (4), handles (5), after the first fifth.
# Wine's SetSystemCursor is a stub: every cursor handed to it stays in the
# process, 8.8 KiB each (quillomere-soak-probe cursor-cost FILE COUNT
# measures it; a destroyed cursor leaves nothing), where Windows takes the
# cursor over and frees the one it replaces. Each "cursors" round makes the
# program install its cursor once more, so memory gets 12 KiB for each round
# between the two thirds on top of a 1 MiB margin. Handles and descriptors
# get no margin.
per_cursor_kb=0
case " $rounds " in *" cursors "*) per_cursor_kb=12 ;; esac
verdict=$(awk -F, -v total="$seconds" -v perCursor="$per_cursor_kb" '
  NR == 1 { next }
  $1 >= total / 5 { n++; r[n] = $2; v3[n] = $3; v4[n] = $4; v5[n] = $5 }
  function grows(v, margin,   i, third, earlyMax, lateMin) {
    third = int(n / 3)
    earlyMax = v[1]; for (i = 1; i <= third; i++) if (v[i] > earlyMax) earlyMax = v[i]
    lateMin = v[n]; for (i = n - third + 1; i <= n; i++) if (v[i] < lateMin) lateMin = v[i]
    return lateMin > earlyMax + margin
  }
  END {
    if (n < 6) { print "too-short"; exit }
    out = ""
    gap = r[n - int(n / 3) + 1] - r[int(n / 3)]  # rounds between the two thirds
    if (grows(v3, 1024 + perCursor * gap)) out = out " memory"
    if (grows(v4, 0)) out = out " file-descriptors"
    if (grows(v5, 0)) out = out " handles"
    print (out == "" ? "steady" : "growing:" out)
  }' "$csv")

first=$(sed -n 2p "$csv")
last=$(tail -n 1 "$csv")
{
  echo "soak of quillomere.exe under Wine: ${seconds} s, $round rounds of: $rounds"
  echo "first sample (s,round,rss_kb,fds,handles,working_set,reply_ms): $first"
  echo "last sample:                                                    $last"
  awk -F, 'NR > 1 { if ($3 > m) m = $3; if (r == "" || $7 > r) r = $7 } END { print "peak resident memory " m " KiB, slowest WM_NULL reply " r " ms" }' "$csv"
  # Least-squares trend of resident memory against rounds, after the first fifth.
  awk -F, -v total="$seconds" 'NR > 1 && $1 >= total / 5 { n++; x += $2; y += $3; xx += $2 * $2; xy += $2 * $3 }
    END { d = n * xx - x * x; if (n > 1 && d > 0) printf "resident memory trend after the first fifth: %.2f KiB per round\n", (n * xy - x * y) / d }' "$csv"
  echo "ended through the menu with status 0; growth check: $verdict"
} | tee "$summary"
case "$verdict" in
  steady) ;;
  too-short) e2e_fail "too few samples to judge growth; run longer" ;;
  *) e2e_fail "$verdict (see $csv)" ;;
esac
