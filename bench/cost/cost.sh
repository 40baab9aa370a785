#!/usr/bin/env bash
# What quillomere.exe costs to keep running, beside quillomere-minimal-tray
# (a tray icon and an idle one-second timer, nothing else), both under Wine
# at the same time on one virtual display: CPU time and peak resident memory
# of each one's process over a set time, their open handles (and the slots
# of Wine's handle table, which Wine reports as the handle count), which
# handles only quillomere.exe holds, and the sizes of the executables.
#
#   bash bench/cost/cost.sh [SECONDS [MINGW_BIN_DIR [OUT_DIR]]]
#   defaults: 600, build/mingw/bin, build/cost
#
# Writes cost.csv (a sample every 10 s), cost.md (the table) and both
# programs' handle lists (handles-*.txt) in OUT_DIR.
# CPU time and memory are the Linux process's (/proc), which is what the
# machine pays; the Wine server and the shell's tray are shared by both and
# not counted. No figure is checked: the script fails only when a program
# does not start, stops answering or does not end when told to.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=bench/soak/wine_session.sh
source "$here/../soak/wine_session.sh"

seconds=${1:-600}
[[ "$seconds" =~ ^[0-9]+$ ]] && [ "$seconds" -ge 10 ] || e2e_fail "SECONDS must be a whole number, 10 or more"
bench_session "${3:-build/cost}" "${2:-build/mingw/bin}"
csv="$BENCH_OUT/cost.csv"
table="$BENCH_OUT/cost.md"
tick=$(getconf CLK_TCK)
steady_from=$((seconds < 120 ? seconds / 2 : 60))

bench_start quillomere.exe
program=$BENCH_PID
bench_start quillomere-minimal-tray.exe
minimal=$BENCH_PID
e2e_wait 30 "Form1" wine "$BENCH_PROBE" stats quillomere
e2e_wait 30 "the minimal program's window" wine "$BENCH_PROBE" stats minimal
start=$SECONDS

stats() {
  local line status=0
  line=$(wine "$BENCH_PROBE" stats "$1" | tr -d '\r') || status=$?
  [ "$status" -eq 0 ] || e2e_fail "$1 did not answer (status $status)"
  printf '%s\n' "$line"
}

# Handles: the open ones, and the slots of Wine's handle table, which is
# what Wine's process list reports as the handle count.
echo "seconds,program_rss_kb,program_cpu_ticks,program_handles,program_handle_table,minimal_rss_kb,minimal_cpu_ticks,minimal_handles,minimal_handle_table" >"$csv"
sample() {
  local pid p m
  for pid in "$program" "$minimal"; do e2e_running "$pid" || e2e_fail "a program ended on its own"; done
  p=$(stats quillomere)
  m=$(stats minimal)
  printf '%s,%s,%s,%s,%s,%s,%s,%s,%s\n' "$((SECONDS - start))" \
    "$(bench_rss_kb "$program")" "$(bench_cpu_ticks "$program")" "$(bench_field "$p" handles)" \
    "$(bench_field "$p" handleTable)" \
    "$(bench_rss_kb "$minimal")" "$(bench_cpu_ticks "$minimal")" "$(bench_field "$m" handles)" \
    "$(bench_field "$m" handleTable)" >>"$csv"
}

sample
steady_program=""
while [ $((SECONDS - start)) -lt "$seconds" ]; do
  sleep $((seconds - (SECONDS - start) < 10 ? seconds - (SECONDS - start) : 10))
  sample
  if [ -z "$steady_program" ] && [ $((SECONDS - start)) -ge "$steady_from" ]; then
    steady_program=$(bench_cpu_ticks "$program")
    steady_minimal=$(bench_cpu_ticks "$minimal")
    steady_at=$((SECONDS - start))
  fi
done
elapsed=$((SECONDS - start))
cpu_program=$(bench_cpu_ticks "$program")
cpu_minimal=$(bench_cpu_ticks "$minimal")
peak_program=$(bench_peak_kb "$program")
peak_minimal=$(bench_peak_kb "$minimal")
last=$(tail -n 1 "$csv")
# What each holds, to name the handles only quillomere.exe has.
wine "$BENCH_PROBE" handles quillomere | tr -d '\r' | sort >"$BENCH_OUT/handles-quillomere.txt"
wine "$BENCH_PROBE" handles minimal | tr -d '\r' | sort >"$BENCH_OUT/handles-minimal.txt"
extra_handles=$(comm -23 "$BENCH_OUT/handles-quillomere.txt" "$BENCH_OUT/handles-minimal.txt" | paste -sd';' -)

wine "$BENCH_PROBE" close quillomere
wine "$BENCH_PROBE" close minimal
e2e_wait_exit "$program" 30 || e2e_fail "quillomere.exe ended with status $?"
e2e_wait_exit "$minimal" 30 || e2e_fail "quillomere-minimal-tray.exe ended with status $?"

size_program=$(stat -c %s "$BENCH_BIN/quillomere.exe")
size_minimal=$(stat -c %s "$BENCH_BIN/quillomere-minimal-tray.exe")
size_cursors=$(cat "$BENCH_BIN"/default.cur "$BENCH_BIN"/moon{1..20}.cur | wc -c)

# The handle names through the environment: awk -v would read their
# backslashes as escapes.
EXTRA_HANDLES=$extra_handles awk -v tick="$tick" -v elapsed="$elapsed" -v steadyAt="${steady_at:-0}" \
  -v cp="$cpu_program" -v cm="$cpu_minimal" -v sp="${steady_program:-$cpu_program}" -v sm="${steady_minimal:-$cpu_minimal}" \
  -v pp="$peak_program" -v pm="$peak_minimal" -v last="$last" \
  -v zp="$size_program" -v zm="$size_minimal" -v zc="$size_cursors" '
  function ratio(a, b) { return b > 0 ? sprintf("%.2f", a / b) : "-" }
  BEGIN {
    split(last, l, ",")
    printf "Both programs under Wine side by side for %d s (steady part: from %d s on).\n\n", elapsed, steadyAt
    print "| | quillomere.exe | quillomere-minimal-tray.exe | ratio |"
    print "|---|---:|---:|---:|"
    printf "| CPU time, whole run | %.2f s | %.2f s | %s |\n", cp / tick, cm / tick, ratio(cp, cm)
    printf "| CPU time, steady part | %.2f s | %.2f s | %s |\n", (cp - sp) / tick, (cm - sm) / tick, ratio(cp - sp, cm - sm)
    printf "| peak resident memory | %.1f MiB | %.1f MiB | %s |\n", pp / 1024, pm / 1024, ratio(pp, pm)
    printf "| resident memory at the end | %.1f MiB | %.1f MiB | %s |\n", l[2] / 1024, l[6] / 1024, ratio(l[2], l[6])
    printf "| open handles at the end | %d | %d | %s |\n", l[4], l[8], ratio(l[4], l[8])
    printf "| slots of Wine'\''s handle table | %d | %d | %s |\n", l[5], l[9], ratio(l[5], l[9])
    printf "| executable | %.0f KiB | %.0f KiB | %s |\n", zp / 1024, zm / 1024, ratio(zp, zm)
    printf "\nThe 21 cursor files beside quillomere.exe: %.0f KiB.\n", zc / 1024
    extra = ENVIRON["EXTRA_HANDLES"]
    gsub(/;/, "; ", extra)
    printf "Handles only quillomere.exe holds: %s.\n", extra == "" ? "none" : extra
  }' | tee "$table"
