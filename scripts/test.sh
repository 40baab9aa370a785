#!/usr/bin/env bash
# Builds and runs every test: the native build (with sanitizers), the
# 32-bit Windows build, whose tests run under Wine, and the Debian package.
# Each build is one workflow of CMakePresets.json.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

bash scripts/install-deps.sh
bash scripts/lint.sh

# The Windows tests share one Wine prefix and run one at a time (their test
# preset says so); the native ones run side by side.
export CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
export CTEST_PARALLEL_LEVEL="${CTEST_PARALLEL_LEVEL:-$(nproc)}"
cmake --workflow --preset native
cmake --workflow --preset mingw

# The Debian package, from the optimised build: Debian's own checks, then
# installed into this machine, run from /usr/bin and removed.
cmake --workflow --preset deb
bash packaging/linux/tests/deb_test.sh build/native-release

# Short runs of the measuring tools (accuracy, simulation, benchmark, and a
# two-minute soak and cost run of the real program under Wine).
bash bench/smoke.sh build/native-release build/mingw
