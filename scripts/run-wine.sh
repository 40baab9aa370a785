#!/usr/bin/env bash
# Builds the Windows program and starts it under Wine (scripts/run.sh --wine).
#
# With a desktop (DISPLAY set) the icon appears in your tray and the pointer
# follows the Moon; end it from the icon's menu (終了). Without one, it
# starts a virtual display, says what the program did there (icon added,
# cursor file installed), saves a screenshot, and runs until Ctrl+C.
#
# QUILLOMERE_BUILD_DIR picks another build folder (default build/mingw);
# QUILLOMERE_WINEPREFIX another Wine prefix (scripts/wine-env.sh).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
root=$PWD

bash scripts/install-deps.sh
build=${QUILLOMERE_BUILD_DIR:-build/mingw}
cmake --preset mingw -B "$build" >/dev/null
cmake --build "$build" -j"$(nproc)" --target quillomere
exe="$root/$build/bin/quillomere.exe"

# shellcheck source=scripts/wine-env.sh
source scripts/wine-env.sh
quillomere_wine_prefix

end_hint="wine taskkill /im quillomere.exe   (with WINEPREFIX=$WINEPREFIX)"

if [ -n "${DISPLAY:-}" ]; then
  echo "Starting quillomere.exe on $DISPLAY: its icon is in your tray."
  echo "To end it: right-click the icon and choose 終了, or run: $end_hint"
  exec wine "$exe"
fi

# No desktop: a virtual one, with the two calls that show what happened in
# Wine's relay log.
run_dir="$root/$build/run"
mkdir -p "$run_dir"
# shellcheck source=scripts/xvfb.sh
source scripts/xvfb.sh
quillomere_start_xvfb "$run_dir"
log="$run_dir/quillomere.log"
reg="$run_dir/relay.reg"
cat >"$reg" <<'REG'
REGEDIT4

[HKEY_CURRENT_USER\Software\Wine\Debug]
"RelayInclude"="user32.LoadImageW;shell32.Shell_NotifyIconA"
REG
quillomere_wine_reg_import "$reg"

WINEDEBUG=+relay wine "$exe" >"$log" 2>&1 &
program=$!

stop() {
  trap - INT TERM EXIT
  if kill -0 "$program" 2>/dev/null; then
    echo "Ending quillomere.exe ..."
    wine taskkill /im quillomere.exe >/dev/null 2>&1 || true
    for _ in $(seq 50); do kill -0 "$program" 2>/dev/null || break; sleep 0.2; done
    kill -0 "$program" 2>/dev/null && wineserver -k 2>/dev/null
  fi
  wineserver -w 2>/dev/null || true
  kill "$QUILLOMERE_XVFB_PID" 2>/dev/null || true
}
trap stop EXIT
trap 'exit 0' INT TERM

# Waits up to 30 s for a line in the log; prints it.
wait_for_log() {
  local pattern=$1 line=""
  for _ in $(seq 150); do
    line=$(grep -a -m 1 -- "$pattern" "$log" || true)
    [ -n "$line" ] && { echo "$line"; return 0; }
    kill -0 "$program" 2>/dev/null || break
    sleep 0.2
  done
  return 1
}

echo "No DISPLAY: started a virtual display $DISPLAY and quillomere.exe on it."
if add=$(wait_for_log 'Ret  shell32.Shell_NotifyIconA() retval='); then
  case "$add" in
    *retval=00000001*) echo "- The tray icon was added (Shell_NotifyIconA NIM_ADD succeeded)." ;;
    *) echo "- Adding the tray icon failed for now; the program tries again every second." ;;
  esac
else
  echo "- quillomere.exe did not add its icon; see $log" >&2
  exit 1
fi
if load=$(wait_for_log 'Call user32.LoadImageW(.* L".*\.cur"'); then
  file=$(sed -n 's/.* L"\(.*\.cur\)".*/\1/p' <<<"$load" | sed 's/\\\\/\\/g')
  echo "- Installed as the normal arrow: $file"
else
  echo "- No cursor file was loaded; see $log" >&2
  exit 1
fi
sleep 1
import -window root "$run_dir/screenshot.png"
echo "- Screenshot of the virtual display: $run_dir/screenshot.png"
echo "Wine's log: $log"
echo "To end it: press Ctrl+C here, or run: $end_hint"
wait "$program" || true
echo "quillomere.exe ended."
