#!/usr/bin/env bash
# docs/images/xembed-tray.png: the XEmbed icon's tip and its menu in a real
# i3bar, as the end-to-end test takes them (tests/linux/xembed_test.py).
#   bash tools/xembed-tray-picture.sh [BUILD_DIR]   default build/native
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/native}
ctest --test-dir "$build" -R '^linux\.e2e\.xembed$' --output-on-failure
cp "$build/artifacts/xembed-tray.png" "$root/docs/images/xembed-tray.png"
echo "docs/images/xembed-tray.png"
