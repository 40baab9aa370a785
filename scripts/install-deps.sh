#!/usr/bin/env bash
# Installs what building and testing Quillomere needs on Debian 12, and nothing
# when it is already there. Safe to run again and again.
set -euo pipefail

packages=(
  cmake g++ make pkg-config python3
  libgtest-dev libbenchmark-dev
  g++-mingw-w64-i686-posix binutils-mingw-w64-i686
  libcairo2-dev libpng-dev icoutils
  wine wine32:i386 xvfb xdotool x11-utils imagemagick fonts-ipafont-gothic
  nsis zip unzip
  liberfa-dev libnova-dev gnuplot-nox
  libx11-dev libxfixes-dev libxcursor-dev libxi-dev libxtst-dev libsystemd-dev
  dbus dbus-x11 python3-dbus python3-gi x11-xserver-utils
  haskell-status-notifier-item-utils haskell-gtk-sni-tray-utils dmz-cursor-theme adwaita-icon-theme
  openbox xsettingsd trayer
)

as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

# wine32 is an i386 package: the architecture must be known before apt can see it.
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  as_root dpkg --add-architecture i386
fi

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [ "$status" = "install ok installed" ] || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "install-deps: installing ${missing[*]}"
  as_root apt-get update -q
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
