#!/usr/bin/env bash
# Builds and runs every test: the native build (with sanitizers), the
# 32-bit Windows build, whose tests run under Wine, and the Debian package.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

bash scripts/install-deps.sh
jobs=$(nproc)

cmake --preset native
cmake --build --preset native -j"$jobs"
ctest --preset native -j"$jobs"

cmake --preset mingw
cmake --build --preset mingw -j"$jobs"
ctest --preset mingw

# The Debian package, from the optimised build: Debian's own checks, then
# installed into this machine, run from /usr/bin and removed.
cmake --preset native-release
cmake --build --preset native-release -j"$jobs"
cpack --preset deb
bash packaging/linux/tests/deb_test.sh build/native-release

# Short runs of the measuring tools (accuracy, simulation, benchmark, and a
# two-minute soak and cost run of the real program under Wine).
bash bench/smoke.sh build/native-release build/mingw
