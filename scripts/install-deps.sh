#!/usr/bin/env bash
# Installs what building and testing Quillomere needs on Debian 12, and nothing
# when it is already there. Safe to run again and again.
#
#   bash scripts/install-deps.sh           everything: both builds, their tests
#                                          (Wine, MinGW, NSIS, the desktops the
#                                          Linux tests start) and the benchmarks
#   bash scripts/install-deps.sh --native  only what building and running the
#                                          native Linux program needs
set -euo pipefail

# The native program, its artwork and the probe that scripts/run.sh asks.
native=(
  cmake g++ make pkg-config python3 libgtest-dev time
  libcairo2-dev libpango1.0-dev libpng-dev icoutils imagemagick
  libx11-dev libxcb1-dev libxfixes-dev libxcursor-dev libxi-dev libsystemd-dev libglib2.0-dev
  libjson-glib-dev
  xvfb dbus dbus-x11 dmz-cursor-theme
)
# The tests, the Windows build and the measuring tools on top.
everything=(
  "${native[@]}"
  libbenchmark-dev
  g++-mingw-w64-i686-posix binutils-mingw-w64-i686
  wine wine32:i386 xdotool x11-utils fonts-ipafont-gothic
  nsis zip unzip
  liberfa-dev libnova-dev gnuplot-nox python3-erfa python3-numpy python3-ephem
  libxtst-dev
  python3-dbus python3-gi x11-xserver-utils strace procps
  libglib2.0-bin dconf-service dconf-gsettings-backend dconf-cli gsettings-desktop-schemas gir1.2-gtk-3.0 gir1.2-gtk-4.0
  xfconf xfce4-settings xfwm4
  haskell-status-notifier-item-utils haskell-gtk-sni-tray-utils adwaita-icon-theme
  openbox i3-wm xsettingsd trayer sway chromium
  tint2 grim mako-notifier
  pipewire wireplumber gstreamer1.0-pipewire gstreamer1.0-tools
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good
  kwin-wayland mmdebstrap
  dpkg-dev file lintian desktop-file-utils appstream man-db
  locales shellcheck
  mutter xwayland
)

packages=("${everything[@]}")
case "${1:-}" in
  --native) packages=("${native[@]}") ;;
  "") ;;
  *) echo "usage: bash scripts/install-deps.sh [--native]" >&2; exit 2 ;;
esac

as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

# wine32 is an i386 package: the architecture must be known before apt can see it.
if [ "${1:-}" != "--native" ] && ! dpkg --print-foreign-architectures | grep -qx i386; then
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

# The menu-language cases start Wine under these two locales (Wine takes its
# interface language and code page from LANG, and only from an installed
# locale).
for l in ja_JP en_US; do
  [ "${1:-}" != "--native" ] || break
  if ! locale -a 2>/dev/null | grep -qix "$l.utf-\?8"; then
    echo "install-deps: generating the locale $l.UTF-8"
    as_root localedef -i "$l" -c -f UTF-8 -A /usr/share/locale/locale.alias "$l.UTF-8"
  fi
done
