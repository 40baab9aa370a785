#!/usr/bin/env bash
# Short runs of the measuring tools, for CI: each fails on a real fault (a
# broken harness, a violated change test, a program that stops answering or
# keeps growing, a figure the docs quote that its tool no longer reports).
# No timing is checked.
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
           quillomere-phase quillomere-batch-floor quillomere quillomere-x11-probe
bin="$build/bin"

"$bin/quillomere_bench_tests" --gtest_brief=1
# A week of the Delta T model, libnova at every 24th sample, and the first
# years of the calendar hour by hour.
"$bin/quillomere-accuracy" --from 1955-06-01 --to 1955-06-08 --step 60 --check-every 24 >/dev/null
"$bin/quillomere-simulate" --from 1583-01-01 --to 1590-01-01 --step 60
# Every benchmark the docs quote, in its short version, through the script
# that makes their figures (BUILD_DIR/figures/FIGURES.md): among them a month
# of the leap-second era; every full and new Moon of 1950-2025 within 2 s of
# libnova's full lunar and solar theory on TT (about 20 s) and within 5 s of
# PyEphem's on the clock, 97 % of them the same minute; three lunations
# minute by minute across the turn of 2000; the sleeping program against the
# per-second pipeline over two months; the batch beside the ERFA script and
# the pipeline alone on 20 000 instants; the idle Linux program's wake-ups,
# also while /etc is written (and its one wake when /etc/localtime is
# replaced); five fresh arrows, each replaced by the Moon; and with the
# mingw build the soak, cost and start runs under Wine.
/usr/bin/python3 bench/figures.py --short --build "$build" ${mingw:+--mingw "$mingw"}
echo "bench smoke: all passed"
