#!/usr/bin/env bash
# SHA256SUMS beside the zip and the installer: it names exactly those two, by
# their bare names, and `sha256sum -c` (what the README tells users to run)
# accepts it there.
#   checksums.sh SHA256SUMS ZIP SETUP
set -euo pipefail
sums=$1 zip=$2 setup=$3

fail() {
  printf 'dist.checksums: FAIL: %s\n' "$*" >&2
  exit 1
}

[ -f "$sums" ] || fail "$sums is missing"
dir=$(dirname "$sums")
[ "$(dirname "$zip")" = "$dir" ] && [ "$(dirname "$setup")" = "$dir" ] || fail "SHA256SUMS is not beside the zip and the installer"

expected=$(printf '%s\n' "$(basename "$zip")" "$(basename "$setup")" | sort)
named=$(sed 's/^[0-9a-f]\{64\}  //' "$sums" | sort)
[ "$expected" = "$named" ] || fail "SHA256SUMS names '$(tr '\n' ' ' <<<"$named")', expected '$(tr '\n' ' ' <<<"$expected")'"
[ "$(grep -cE '^[0-9a-f]{64}  [^ /]+$' "$sums")" -eq 2 ] || fail "SHA256SUMS has a line that is not 'hash  name'"

(cd "$dir" && sha256sum --check --strict --quiet SHA256SUMS) || fail "sha256sum -c SHA256SUMS does not accept the files"
echo "dist.checksums: SHA256SUMS checks $(tr '\n' ' ' <<<"$expected")"
