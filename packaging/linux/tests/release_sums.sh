#!/usr/bin/env bash
# SHA256SUMS of the dist folder: of this version, whichever of the zip, the
# installer and the Debian package are there, and nothing else; and
# `sha256sum -c` accepts it there.
#   release_sums.sh CHECKSUMS_CMAKE WORK_DIR
set -euo pipefail
script=$1 work=$2

fail() {
  printf 'dist.release-sums: FAIL: %s\n' "$*" >&2
  exit 1
}

zip=Quillomere-0.01.0003-win32.zip setup=Quillomere-0.01.0003-setup.exe deb=quillomere_0.1.0.3_amd64.deb
# case | files in the folder | names SHA256SUMS must list
cases=(
  "all three|$zip $setup $deb|$deb $setup $zip"
  "only the Linux build|$deb|$deb"
  "only the Windows build|$zip $setup|$setup $zip"
  "older releases and other files left out|$deb Quillomere-0.01.0002-win32.zip quillomere_0.1.0.2_amd64.deb quillomere_0.1.0.30_amd64.deb notes.txt|$deb"
  "a package for another architecture too|$deb quillomere_0.1.0.3_arm64.deb|$deb quillomere_0.1.0.3_arm64.deb"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r name files expected <<<"$entry"
  rm -rf "$work" && mkdir -p "$work"
  for f in $files; do printf '%s\n' "$f" >"$work/$f"; done
  printf 'stale\n' >"$work/SHA256SUMS"
  cmake -DDIR="$work" -DFILE_VERSION=0.01.0003 -DVERSION=0.1.0.3 -P "$script"
  named=$(sed 's/^[0-9a-f]\{64\}  //' "$work/SHA256SUMS" | sort | tr '\n' ' ')
  want=$(tr ' ' '\n' <<<"$expected" | sort | tr '\n' ' ')
  [ "$named" = "$want" ] || fail "$name: SHA256SUMS names '$named', expected '$want'"
  (cd "$work" && sha256sum --check --strict --quiet SHA256SUMS) || fail "$name: sha256sum -c does not accept it"
  echo "dist.release-sums: $name: $named"
done
