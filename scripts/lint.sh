#!/usr/bin/env bash
# Runs shellcheck over every shell script of the repository (the scripts, the
# packaging, the shell tests and the measuring tools), with the settings of
# .shellcheckrc. Clean means no finding at all, notes included.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

mapfile -t scripts < <(git ls-files '*.sh' .ci/run)
shellcheck --external-sources --severity=style "${scripts[@]}"
echo "lint: shellcheck found nothing in ${#scripts[@]} scripts"
