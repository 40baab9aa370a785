#!/usr/bin/env bash
# The Debian package as Debian checks it (lintian, desktop-file-validate,
# appstreamcli, man), then installed into this machine with apt, run from
# /usr/bin, on a display of its own too, and removed: no file of it may be
# left. Run after `cpack --preset deb`; needs root (or sudo) for apt.
#   deb_test.sh [BUILD_DIR]     (default build/native-release)
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source_dir=$(cd "$here/../../.." && pwd)
build=$(cd "${1:-$source_dir/build/native-release}" && pwd)

fail() {
  printf 'deb: FAIL: %s\n' "$*" >&2
  exit 1
}
as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }
cache() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }

version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
app_id=$(cache QUILLOMERE_APP_ID)
homepage=$(cache QUILLOMERE_HOMEPAGE_URL)
deb="$build/quillomere_${version}_$(dpkg --print-architecture).deb"
{ [ -n "$version" ] && [ -n "$app_id" ]; } || fail "cannot read the version and the desktop id from $build"
[ -f "$deb" ] || fail "$deb is missing: run cpack --preset deb first"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The control fields.
field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = quillomere ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)', expected $version"
[ "$(field Homepage)" = "$homepage" ] || fail "Homepage is '$(field Homepage)', expected $homepage"
for name in Section Priority Maintainer; do
  [ -n "$(field "$name")" ] || fail "no $name"
done
[ "$(field Description | wc -l)" -ge 3 ] || fail "the description has no paragraph under its synopsis"
depends=$(field Depends)
for library in libsystemd0 libx11-6 libxfixes3 libxcursor1 libglib2.0-0 libjson-glib-1.0-0 libcairo2 libpangocairo-1.0-0 libpango-1.0-0 libc6; do
  grep -qE "(^|, )$library( |,|$)" <<<"$depends" || fail "Depends lacks $library: $depends"
done

# Debian's own checks: no error and no warning.
lintian --fail-on error,warning --display-level '>=warning' "$deb" >"$work/lintian" 2>&1 ||
  { cat "$work/lintian"; fail "lintian"; }
echo "deb: lintian: no error, no warning"

# The files, in Debian's places.
dpkg-deb --contents "$deb" | awk '{print substr($6, 2)}' | sed 's|/$||' | grep -v '^$' >"$work/contents"
expected=(
  /usr/bin/quillomere
  /usr/bin/quillomere-phase
  /usr/share/quillomere/quillomere-tray.xcur
  "/usr/share/applications/$app_id.desktop"
  "/usr/share/metainfo/$app_id.metainfo.xml"
  /usr/share/man/man1/quillomere.1.gz
  /usr/share/man/man1/quillomere-phase.1.gz
  /usr/share/doc/quillomere/copyright
  /usr/share/doc/quillomere/changelog.gz
)
for size in 16 22 24 32 48 64 128 256; do
  expected+=("/usr/share/icons/hicolor/${size}x$size/apps/$app_id.png")
done
for name in $(printf 'moon%d ' $(seq 1 20)) default; do
  expected+=("/usr/share/quillomere/cursors/$name")
done
for path in "${expected[@]}"; do
  grep -qxF "$path" "$work/contents" || fail "the package lacks $path"
done
# Nothing outside /usr, so no system-wide autostart entry either.
if grep -v '^/usr\(/\|$\)' "$work/contents"; then fail "files outside /usr"; fi
echo "deb: contents: ${#expected[@]} files in their places"

dpkg-deb --extract "$deb" "$work/root"
desktop-file-validate "$work/root/usr/share/applications/$app_id.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$work/root/usr/share/metainfo/$app_id.metainfo.xml" || fail "appstreamcli validate"
for page in "$work"/root/usr/share/man/man1/*.1.gz; do
  warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "man --warnings $(basename "$page"): $warnings"
done
echo "deb: desktop entry, metadata and manual pages valid"

# Installed into this machine. A quillomere installed before is the
# machine owner's, and stays.
if dpkg-query -W -f='${Status}' quillomere 2>/dev/null | grep -q ' installed$'; then
  echo "deb: SKIPPED install and removal: quillomere is already installed on this machine"
  exit 0
fi
# What of the package's paths the machine had before, directories it
# shares with other packages among them.
while read -r path; do
  [ -e "$path" ] && echo "$path"
done <"$work/contents" >"$work/before" || true

apt_get() { as_root env DEBIAN_FRONTEND=noninteractive apt-get -q -y -o DPkg::Lock::Timeout=300 "$@"; }
installed=1
remove() {
  if [ "$installed" = 1 ]; then
    apt_get remove quillomere >/dev/null || return 1
    installed=0
  fi
}
trap 'remove || true; rm -rf "$work"' EXIT
apt_get install "$deb" >"$work/apt.log" || { cat "$work/apt.log"; fail "apt-get install"; }

dpkg-query -L quillomere | grep -v '^/\.$' | sort >"$work/listed"
sort "$work/contents" | grep -v '^$' >"$work/contents.sorted"
diff "$work/contents.sorted" "$work/listed" || fail "dpkg lists other files than the package holds"
[ "$(man -w quillomere)" = /usr/share/man/man1/quillomere.1.gz ] || fail "man -w quillomere: $(man -w quillomere)"

# The installed commands answer as the build's own, whose tests they passed
# (stripped, they are the same programs). The Linux program's options go
# here as they come.
# command | standard input
commands=(
  "quillomere-phase --version|"
  "quillomere-phase --help|"
  "quillomere-phase --json --at 2000-01-01T00:00:00+09:00|"
  "quillomere-phase --hemisphere south --at 2024-03-10T02:30:00|"
  "quillomere-phase --json --at -|1999-12-31T15:00:00Z\nnot an instant\n2000-03-01T09:00:00+09:00"
  "quillomere --no-such-option|"
)
answer() { # OUT PROGRAM ARGS...: what it prints, then its status
  local out=$1 status=0
  shift
  printf '%b' "$input" | TZ=America/New_York LANG=C.UTF-8 "$@" >"$out" 2>&1 || status=$?
  echo "status $status" >>"$out"
}
for entry in "${commands[@]}"; do
  IFS='|' read -r command input <<<"$entry"
  read -r program arguments <<<"$command"
  # shellcheck disable=SC2086 # the arguments are words
  answer "$work/installed" "/usr/bin/$program" $arguments
  # shellcheck disable=SC2086
  answer "$work/built" "$build/bin/$program" $arguments
  diff "$work/built" "$work/installed" || fail "/usr/bin/$command answers otherwise than the build"
done
echo "deb: ${#commands[@]} commands from /usr/bin answer as the build's"

# On a display: the Moon from /usr/share/quillomere, the arrow back. Debian's
# Python, which has python3-dbus.
PYTHONPATH="$source_dir/tests/linux" QUILLOMERE_BIN="$build/bin" \
  dbus-run-session -- /usr/bin/python3 "$here/installed_test.py" -v || fail "the installed program on Xvfb"

# Removed: every file of the package goes, and what was there before stays.
remove || fail "apt-get remove"
status=$(dpkg-query -W -f='${Status}' quillomere 2>/dev/null || true)
case "$status" in "" | *not-installed) ;; *) fail "after removal dpkg says '$status'" ;; esac
while read -r path; do
  if grep -qxF "$path" "$work/before"; then
    [ -e "$path" ] || fail "removal took $path, which was there before"
  else
    [ ! -e "$path" ] || fail "$path is left after removal"
  fi
done <"$work/contents"
echo "deb: installed, ran and removed; nothing of it is left"
