#!/usr/bin/env bash
# Makes (once) and prints the path of a Debian 13 chroot holding one desktop's
# compositor, in which the program built here runs unchanged: what users of
# today's desktops run, from Debian's own packages.
#
#   bash tests/linux/trixie_chroot.sh mutter|sway|kwin
#
# The chroots are kept under $QUILLOMERE_CHROOTS (/var/cache/quillomere-trixie):
# a second run, or a second CI run on the same machine, reuses them. Each is
# made in a folder of its own and renamed into place when complete, so a run
# cut short leaves nothing half made; a change of its package list makes it
# again. Exit status 3 when it cannot be made here (no mmdebstrap, the mirror
# out of reach); any other failure is 1, with the end of mmdebstrap's log.
set -euo pipefail

desktop=${1:?usage: trixie_chroot.sh mutter|sway|kwin}
cache=${QUILLOMERE_CHROOTS:-/var/cache/quillomere-trixie}
mirror=${QUILLOMERE_TRIXIE_MIRROR:-http://deb.debian.org/debian}

# What the program built on Debian 12 (with the sanitizers) loads, and the
# user's theme the tests put back.
common=(dbus libasan8 libubsan1 libx11-6 libxfixes3 libxcursor1 libxi6 libglib2.0-0t64 libjson-glib-1.0-0 libsystemd0
  libpangocairo-1.0-0 libcairo2 dmz-cursor-theme
  libglib2.0-bin dconf-service dconf-gsettings-backend gsettings-desktop-schemas)
case "$desktop" in
  # Frames through a PipeWire screencast, as on Debian 12.
  mutter) packages=(mutter pipewire wireplumber gstreamer1.0-pipewire gstreamer1.0-tools gstreamer1.0-plugins-base
    python3-gi gir1.2-gtk-4.0) ;;
  # Frames through grim (-c draws the pointer).
  sway) packages=(sway grim) ;;
  # KWin's pointer read from the X server its X11-windowed backend draws on
  # (Mesa's software GL there). Without Plasma's own tool (plasma-workspace,
  # twice the size): on a busy machine it often takes longer than the
  # program waits for it (it binds itself to each CPU in turn as it starts),
  # and the frames would then judge the load, not KWin.
  kwin) packages=(kwin-wayland libegl-mesa0 libgl1-mesa-dri) ;;
  *) echo "trixie_chroot.sh: no desktop $desktop (mutter, sway or kwin)" >&2; exit 2 ;;
esac
packages=("${common[@]}" "${packages[@]}")
list=$(printf '%s\n' "${packages[@]}" | sort | tr '\n' ',')
target="$cache/$desktop"

mkdir -p "$cache"
# One maker at a time per desktop (two test runs on one machine): the second
# waits and then finds the chroot made.
exec 9>"$cache/.$desktop.lock"
flock 9

if [ -f "$target/.quillomere-packages" ] && [ "$(cat "$target/.quillomere-packages")" = "$list" ]; then
  echo "$target"
  exit 0
fi
if ! command -v mmdebstrap >/dev/null; then
  echo "trixie_chroot.sh: no mmdebstrap (scripts/install-deps.sh installs it)" >&2
  exit 3
fi
work=$(mktemp -d "$cache/.$desktop.XXXXXX")
trap 'rm -rf "$work"' EXIT
if ! /usr/lib/apt/apt-helper download-file "$mirror/dists/trixie/InRelease" "$work/InRelease" >/dev/null 2>&1; then
  echo "trixie_chroot.sh: $mirror is out of reach" >&2
  exit 3
fi
start=$(date +%s)
# Quiet unless it fails: the log then says why.
if ! mmdebstrap --variant=minbase --include="${list%,}" trixie "$work/root" "$mirror" >"$work/log" 2>&1; then
  echo "trixie_chroot.sh: cannot make the $desktop chroot:" >&2
  tail -n 15 "$work/log" >&2
  exit 1
fi
echo "$list" >"$work/root/.quillomere-packages"
rm -rf "$target"
mv "$work/root" "$target"
echo "trixie_chroot.sh: made $target in $(($(date +%s) - start)) s ($(du -sm "$target" | cut -f1) MB)" >&2
echo "$target"
