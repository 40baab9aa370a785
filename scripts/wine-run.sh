#!/usr/bin/env bash
# Runs a Windows program under Wine in the project's prefix: the emulator
# ctest uses for the cross build.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=scripts/wine-env.sh
source "$here/wine-env.sh"
quillomere_wine_prefix
exec wine "$@"
