#!/usr/bin/env bash
# How soon quillomere.exe shows the Moon: from its start to its first
# SetSystemCursor, beside the whole start of quillomere-minimal-tray.exe
# (until its tray icon), under Wine on one virtual display, in one run
# (bench/cost/start_time.py).
#
#   bash bench/cost/start.sh [ROUNDS [MINGW_BIN_DIR [OUT_DIR]]]
#   defaults: 10, build/mingw/bin, build/start
#
# Writes the table to OUT_DIR/start.md. No figure is checked: the script
# fails only when a program does not start, show what is timed, or end.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=bench/soak/wine_session.sh
source "$here/../soak/wine_session.sh"

rounds=${1:-10}
[[ "$rounds" =~ ^[0-9]+$ ]] && [ "$rounds" -ge 1 ] || e2e_fail "ROUNDS must be a whole number, 1 or more"
bench_session "${3:-build/start}" "${2:-build/mingw/bin}"
/usr/bin/python3 "$here/start_time.py" "$BENCH_BIN" "$BENCH_PROBE" "$rounds" | tee "$BENCH_OUT/start.md"
