#!/usr/bin/env bash
# A fresh Wine prefix for one run of the end-to-end tests:
#   prepare_prefix.sh PREFIX
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=tests/e2e/lib.sh
source "$here/lib.sh"

prefix=$1
case "$prefix" in
  /*/wineprefix) ;;
  *) e2e_fail "refusing to recreate '$prefix': expected an absolute path ending in /wineprefix" ;;
esac

work=$(mktemp -d)
cleanup() {
  wineserver -k 2>/dev/null || true
  [ -n "${E2E_XVFB_PID:-}" ] && kill "$E2E_XVFB_PID" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

e2e_start_xvfb "$work"
e2e_use_prefix "$prefix"
wineserver -k 2>/dev/null || true
rm -rf "$prefix" "$prefix.lock"
quillomere_wine_prefix
e2e_configure_prefix
wineserver --wait
[ -f "$prefix/.quillomere-ready" ] || e2e_fail "the prefix was not made"
e2e_log "prefix ready at $prefix"
