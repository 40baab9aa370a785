#!/usr/bin/env bash
# Reproduces the accuracy figures of the README: the full run (every 10
# minutes of local time 1950-2049, about three minutes on two cores), its
# tables in BUILD_DIR/accuracy/report.md, and docs/images/accuracy-*.png.
#   bash bench/accuracy/figures.sh [BUILD_DIR [TOOL OPTIONS...]]
#   default BUILD_DIR: build/native-release
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
build=${1:-build/native-release}
shift || true
# The folder is spliced into a gnuplot command line: plain names only.
if [[ ! "$build" =~ ^[A-Za-z0-9._/-]+$ ]]; then
  echo "figures.sh: build folder must be a plain path: $build" >&2
  exit 2
fi

cmake --preset native-release -B "$build" >/dev/null
cmake --build "$build" -j"$(nproc)" --target quillomere-accuracy
out="$build/accuracy"
mkdir -p "$out" docs/images
"$build/bin/quillomere-accuracy" --out "$out" "$@" | tee "$out/report.md"
gnuplot -e "datadir='$out'; outdir='docs/images'" bench/accuracy/plot.gp
echo "figures.sh: wrote $out/report.md, docs/images/accuracy-lunation.png, docs/images/accuracy-century.png"
