#!/usr/bin/env bash
# The portable zip against the build: one folder holding exactly the files of
# the build's list, the program and the cursors byte for byte as built, the
# texts with Windows line ends and the version filled in.
#   zip.sh ZIP FILE_LIST BIN_DIR LICENSE VERSION
set -euo pipefail
zip=$1 list=$2 bin=$3 licence=$4 version=$5

fail() {
  printf 'dist.zip: FAIL: %s\n' "$*" >&2
  exit 1
}

[ -f "$zip" ] || fail "$zip is missing"
unzip -tq "$zip" >/dev/null || fail "the archive does not test clean"

expected=$(sed 's|^|Quillomere/|' "$list" | sort)
actual=$(unzip -Z1 "$zip" | sort)
if [ "$expected" != "$actual" ]; then
  diff <(printf '%s\n' "$expected") <(printf '%s\n' "$actual") >&2 || true
  fail "the names in the zip differ from the build's file list (< list, > zip)"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unzip -q "$zip" -d "$work"
folder="$work/Quillomere"

for file in quillomere.exe default.cur moon{1..20}.cur; do
  grep -qx "$file" "$list" || fail "$file is not in the build's file list"
  cmp -s "$bin/$file" "$folder/$file" || fail "$file in the zip is not the one the build made"
done

# Texts for Notepad: every line ends in CR LF.
for text in LICENSE.txt README-ja.txt README-en.txt; do
  if grep -q $'[^\r]$' "$folder/$text"; then fail "$text has a line without CR LF"; fi
done
tr -d '\r' <"$folder/LICENSE.txt" | cmp -s - "$licence" || fail "LICENSE.txt is not the project's licence"
for readme in README-ja.txt README-en.txt; do
  grep -q "Quillomere $version" "$folder/$readme" || fail "$readme does not name version $version"
  if grep -q '@[A-Z_]*@' "$folder/$readme"; then fail "$readme has a placeholder left"; fi
done
# Notepad before Windows 10 reads UTF-8 as the ANSI code page without the mark.
[ "$(head -c 3 "$folder/README-ja.txt" | od -An -tx1 | tr -d ' ')" = efbbbf ] ||
  fail "README-ja.txt does not start with the UTF-8 byte order mark"

echo "dist.zip: $(unzip -Z1 "$zip" | wc -l) files, as the build lists them"
