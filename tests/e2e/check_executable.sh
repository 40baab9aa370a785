#!/usr/bin/env bash
# What quillomere.exe is as a file: a stripped 32-bit GUI program that needs
# no DLL beyond Windows' own, with icon group 1, the version block and the
# manifest.
#   check_executable.sh EXE VERSION_H
set -euo pipefail
exe=$1
version_h=$2
fail() {
  echo "check_executable: FAIL: $*" >&2
  exit 1
}

headers=$(i686-w64-mingw32-objdump -p "$exe")
grep -q 'file format pei-i386' <<<"$headers" || fail "not a PE file for i386"
grep -qE '^Magic[[:space:]]+010b' <<<"$headers" || fail "not PE32"
grep -qE '^Subsystem[[:space:]]+00000002' <<<"$headers" || fail "not the Windows GUI subsystem"
# What ships is stripped: no symbol table, no debug sections.
grep -q 'symbols stripped' <<<"$headers" || fail "the symbol table is still in"
if i686-w64-mingw32-objdump -h "$exe" | grep -q ' \.debug'; then fail "debug sections are still in"; fi

# Windows' own DLLs only: no libstdc++, libgcc or winpthread beside it.
system_dlls='^(kernel32|user32|shell32|gdi32|advapi32|msvcrt)\.dll$'
dlls=$(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$headers")
[ -n "$dlls" ] || fail "no imports found"
while read -r dll; do
  grep -qiE "$system_dlls" <<<"$dll" || fail "imports $dll, which is not a Windows system DLL"
done <<<"$dlls"

resources=$(wrestool -l "$exe")
grep -qE -- '--type=14 --name=1 ' <<<"$resources" || fail "no icon group 1"
grep -qE -- '--type=16 ' <<<"$resources" || fail "no version block"
grep -qE -- '--type=24 --name=1 ' <<<"$resources" || fail "no application manifest"

# The version block: Japanese, Unicode strings, the file version of the product.
file_version=$(sed -n 's/^#define QUILLOMERE_FILE_VERSION "\([^"]*\)".*/\1/p' "$version_h")
numbers=$(sed -n 's/^#define QUILLOMERE_VERSION_NUMBERS \([0-9, ]*\)$/\1/p' "$version_h" | tr -d ' ')
[[ $file_version =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "$version_h gives file version '$file_version'"
IFS=, read -r v1 v2 v3 v4 <<<"$numbers"
[ -n "$v4" ] || fail "$version_h gives version numbers '$numbers'"
strings=$(wrestool -x --raw --type=16 "$exe" | strings -el -n 1)
value_of() { awk -v key="$1" 'found { print; exit } $0 == key { found = 1 }' <<<"$strings"; }
grep -qx '041104B0' <<<"$strings" || fail "no Japanese Unicode string table (041104B0)"
for entry in "FileVersion=$file_version" "ProductVersion=$file_version" "ProductName=Quillomere" \
  "OriginalFilename=quillomere.exe" "InternalName=quillomere"; do
  key=${entry%%=*}
  [ "$(value_of "$key")" = "${entry#*=}" ] || fail "$key is '$(value_of "$key")', expected '${entry#*=}'"
done
for key in Comments CompanyName FileDescription LegalCopyright; do
  [ -n "$(value_of "$key")" ] || fail "no $key"
done
# VS_FIXEDFILEINFO after its signature: file and product version, as four
# numbers in two double words each.
fixed=$(wrestool -x --raw --type=16 "$exe" | od -An -v -tx4 | tr -s ' \n' ' ')
ms=$(printf '%04x%04x' "$v1" "$v2")
ls=$(printf '%04x%04x' "$v3" "$v4")
grep -q "feef04bd 00010000 $ms $ls $ms $ls" <<<"$fixed" ||
  fail "the numeric versions are not $v1.$v2.$v3.$v4"
# Translation: Japanese (0x0411), code page 1200 (0x04b0).
grep -q '04b00411' <<<"$fixed" || fail "the translation entry is not Japanese, Unicode"

# The interface text is stored as UTF-16 for the wide-character API.
for caption in 終了 バージョン; do
  LC_ALL=C grep -qaF "$(printf '%s' "$caption" | iconv -f UTF-8 -t UTF-16LE)" "$exe" ||
    fail "no UTF-16 caption $caption"
done

manifest=$(wrestool -x --raw --type=24 --name=1 "$exe")
grep -q 'level="asInvoker"' <<<"$manifest" || fail "manifest: not asInvoker"
grep -q '>PerMonitorV2' <<<"$manifest" || fail "manifest: no per-monitor DPI awareness v2"
[ "$(grep -c '<supportedOS ' <<<"$manifest")" -ge 5 ] || fail "manifest: supported-OS entries missing"
echo "check_executable: $exe is a stripped PE32 GUI program with system imports, icon group 1, version and manifest"
