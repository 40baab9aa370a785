#!/usr/bin/env bash
# Short runs of the measuring tools, for CI: each fails on a real fault (a
# broken harness, a violated change test, a program that stops answering or
# keeps growing). No timing is checked.
#   bash bench/smoke.sh [BUILD_DIR [MINGW_BUILD_DIR]]
# BUILD_DIR (default build/native-release) is configured and built here with
# the native-release preset. With MINGW_BUILD_DIR, an already built mingw
# preset, quillomere.exe also runs under Wine: a 2-minute soak, a 15-second
# cost run and two timed starts (about 3 minutes with the Wine prefix).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
build=${1:-build/native-release}
mingw=${2:-}

cmake --preset native-release -B "$build" >/dev/null
cmake --build "$build" -j"$(nproc)" \
  --target quillomere_bench_tests quillomere-bench quillomere-accuracy quillomere-simulate \
           quillomere-phase quillomere-batch-floor
bin="$build/bin"

"$bin/quillomere_bench_tests" --gtest_brief=1
"$bin/quillomere-bench" --benchmark_min_time=0.01
# A month of the leap-second era and a week of the Delta T model, libnova at
# every 24th sample.
"$bin/quillomere-accuracy" --from 2024-01-01 --to 2024-02-01 --step 60 --check-every 24 --zone UTC-8
"$bin/quillomere-accuracy" --from 1955-06-01 --to 1955-06-08 --step 60 --check-every 24 >/dev/null
# Every full and new Moon of 1950-2025 within 2 s of libnova's full lunar
# and solar theory on TT (about 20 s), and within 5 s of PyEphem's on the
# clock, 97 % of them the same minute.
"$bin/quillomere-accuracy" --events --from 1950-01-01 --to 2026-01-01 | tail -4
/usr/bin/python3 bench/accuracy/pyephem_events.py "$bin/quillomere-phase"
# Three lunations minute by minute across the turn of 2000, and the first
# years of the calendar hour by hour.
"$bin/quillomere-simulate" --from 1999-12-01 --to 2000-03-01
"$bin/quillomere-simulate" --from 1583-01-01 --to 1590-01-01 --step 60
# The sleeping program against the per-second pipeline: two months, checked
# every 10 s and every second of the 10 minutes before each wake-up.
"$bin/quillomere-simulate" --sleeping --from 2026-12-01 --to 2027-02-01 --step 10 --around 600
# The batch beside the ERFA script and the pipeline alone, on 20 000 instants:
# every instant answered and both agreeing about the Moon (no timing is checked).
/usr/bin/python3 bench/batch/batch_cost.py --count 20000 --repeat 1 "$bin"
# The idle Linux program's wake-ups (no timing is checked).
cmake --build "$build" -j"$(nproc)" --target quillomere quillomere-x11-probe
bash bench/cost/linux_wakeups.sh 15 "$bin"
# The same while /etc is written, and one wake when /etc/localtime is replaced
# (fails if it does not wake; needs root for its private /etc).
bash bench/cost/linux_zone_wakeups.sh 10 "$bin"
# Five fresh arrows, each replaced by the Moon (the calls are not checked).
bash bench/cost/linux_reinstall.sh 5 "$bin"

if [ -n "$mingw" ]; then
  bash bench/soak/soak.sh 120 "$mingw/bin" "$mingw/bench-smoke"
  bash bench/cost/cost.sh 15 "$mingw/bin" "$mingw/bench-smoke"
  bash bench/cost/start.sh 2 "$mingw/bin" "$mingw/bench-smoke"
fi
echo "bench smoke: all passed"
