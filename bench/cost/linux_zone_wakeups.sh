#!/usr/bin/env bash
# What wakes the idle Linux program while an installer writes /etc: its
# voluntary context switches over a run on its own Xvfb and session bus,
# while another file of /etc is replaced every tenth of a second; then the
# same after /etc/localtime is replaced once, which must wake it. Runs as
# root in a mount namespace of its own over a copy of /etc, so the machine's
# /etc is never written.
#   bash bench/cost/linux_zone_wakeups.sh SECONDS BIN_DIR
set -euo pipefail
seconds=${1:?seconds}
bin=$(realpath "${2:?bin dir}")
if [ "$(id -u)" != 0 ] || ! command -v unshare >/dev/null; then
  echo "linux_zone_wakeups: needs root and unshare for a private /etc; skipped" >&2
  exit 0
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

unshare -m --propagation private bash -s "$bin" "$seconds" "$work" <<'INNER'
set -euo pipefail
bin=$1 seconds=$2 work=$3
cp -a /etc "$work/etc"
mount --bind "$work/etc" /etc
trap 'kill $(jobs -p) 2>/dev/null || true' EXIT

exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp >/dev/null 2>&1 &
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$work/display")"

dbus-run-session -- bash -c '
  bin=$1 seconds=$2
  "$bin/quillomere" 2>/dev/null &
  pid=$!
  sleep 3
  switches() { awk "/^voluntary_ctxt_switches/ {print \$2}" "/proc/$pid/status"; }
  before=$(switches)
  writes=0
  end=$((SECONDS + seconds))
  while [ "$SECONDS" -lt "$end" ]; do
    printf "%s\n" "$writes" >/etc/quillomere-bench.conf.dpkg-new
    mv /etc/quillomere-bench.conf.dpkg-new /etc/quillomere-bench.conf
    writes=$((writes + 1))
    sleep 0.1
  done
  after=$(switches)
  ln -s /usr/share/zoneinfo/Australia/Sydney /etc/localtime.bench
  mv -T /etc/localtime.bench /etc/localtime
  sleep 1
  changed=$(switches)
  kill -TERM "$pid"; wait "$pid" || true
  echo "linux zone wake-ups: $((after - before)) voluntary context switches in $seconds s of $writes replaced files in /etc; $((changed - after)) after /etc/localtime was replaced"
  if [ "$changed" -le "$after" ]; then
    echo "linux_zone_wakeups: the program did not wake when /etc/localtime was replaced" >&2
    exit 1
  fi
' _ "$bin" "$seconds"
INNER
