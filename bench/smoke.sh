#!/usr/bin/env bash
# Short runs of the measuring tools, for CI: each a few seconds of work, and
# each fails on a real fault (a broken harness, a violated change test).
# No timing is checked.
#   bash bench/smoke.sh [BUILD_DIR]      default build/native-release
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
build=${1:-build/native-release}

cmake --preset native-release -B "$build" >/dev/null
cmake --build "$build" -j"$(nproc)" \
  --target quillomere_bench_tests quillomere-bench quillomere-accuracy quillomere-simulate
bin="$build/bin"

"$bin/quillomere_bench_tests" --gtest_brief=1
"$bin/quillomere-bench" --benchmark_min_time=0.01
# A month of the leap-second era and a week of the Delta T model, libnova at
# every 24th sample.
"$bin/quillomere-accuracy" --from 2024-01-01 --to 2024-02-01 --step 60 --check-every 24
"$bin/quillomere-accuracy" --from 1955-06-01 --to 1955-06-08 --step 60 --check-every 24 >/dev/null
# Three lunations minute by minute across the turn of 2000, and the first
# years of the calendar hour by hour.
"$bin/quillomere-simulate" --from 1999-12-01 --to 2000-03-01
"$bin/quillomere-simulate" --from 1583-01-01 --to 1590-01-01 --step 60
echo "bench smoke: all passed"
