#!/usr/bin/env bash
# Builds Quillomere and starts it.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

bash scripts/install-deps.sh
cmake --preset mingw >/dev/null
cmake --build --preset mingw -j"$(nproc)"
exec scripts/wine-run.sh build/mingw/bin/quillomere-phase.exe "$@"
