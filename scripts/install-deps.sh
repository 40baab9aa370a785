#!/usr/bin/env bash
# Installs what building and testing Quillomere needs on Debian 12, and nothing
# when it is already there. Safe to run again and again.
set -euo pipefail

packages=(
  cmake g++ make pkg-config
  libgtest-dev libbenchmark-dev
  g++-mingw-w64-i686-posix binutils-mingw-w64-i686
  libcairo2-dev libpng-dev icoutils
  wine wine32:i386 xvfb xdotool x11-utils imagemagick fonts-ipafont-gothic
  nsis zip unzip
  liberfa-dev libnova-dev gnuplot-nox
)

as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

# wine32 is an i386 package: the architecture must be known before apt can see it.
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  as_root dpkg --add-architecture i386
  need_update=1
fi

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [ "$status" = "install ok installed" ] || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "install-deps: installing ${missing[*]}"
  if [ "${need_update:-0}" = 1 ] || [ ! -e /var/lib/apt/lists/lock ] || \
     [ -z "$(find /var/lib/apt/lists -maxdepth 1 -name '*i386_Packages*' -print -quit 2>/dev/null)" ]; then
    as_root apt-get update -q
  fi
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# The posix threading flavour of MinGW is the one the build uses (std::thread in gtest).
if [ "$(readlink -f /usr/bin/i686-w64-mingw32-g++ 2>/dev/null)" != "$(readlink -f /usr/bin/i686-w64-mingw32-g++-posix 2>/dev/null)" ]; then
  as_root update-alternatives --set i686-w64-mingw32-g++ /usr/bin/i686-w64-mingw32-g++-posix >/dev/null 2>&1 || true
  as_root update-alternatives --set i686-w64-mingw32-gcc /usr/bin/i686-w64-mingw32-gcc-posix >/dev/null 2>&1 || true
fi
