# Sourced by the end-to-end tests: a virtual X display of their own, the
# test prefix, quillomere.exe under Wine with the relay log of the calls the
# tests look at, and helpers to wait, click and read the log.
# shellcheck shell=bash

e2e_here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
e2e_scripts=$(cd "$e2e_here/../../scripts" && pwd)

E2E_TRAY_WINDOW="Wine System Tray"

e2e_log() { printf 'e2e: %s\n' "$*" >&2; }
e2e_fail() {
  printf 'e2e: FAIL: %s\n' "$*" >&2
  exit 1
}

# Polls a command until it succeeds: e2e_wait SECONDS WHAT COMMAND...
e2e_wait() {
  local seconds=$1 what=$2
  shift 2
  local deadline=$((SECONDS + seconds))
  until "$@" >/dev/null 2>&1; do
    [ "$SECONDS" -lt "$deadline" ] || e2e_fail "timed out after ${seconds}s waiting for: $what"
    sleep 0.2
  done
}

# Starts Xvfb on a display it picks itself and exports DISPLAY. Sets
# E2E_XVFB_PID.
e2e_start_xvfb() {
  # shellcheck source=scripts/xvfb.sh
  source "$e2e_scripts/xvfb.sh"
  quillomere_start_xvfb "$1" || e2e_fail "no virtual display"
  E2E_XVFB_PID=$QUILLOMERE_XVFB_PID
}

# The test prefix (WINEPREFIX) with the Japanese font, Wine's own window
# frames (so that message boxes show their titles without a window manager)
# and the relay channel limited to the calls the tests read.
e2e_use_prefix() {
  export QUILLOMERE_WINEPREFIX=$1
  export WINEDEBUG=-all
  # shellcheck source=scripts/wine-env.sh
  source "$e2e_scripts/wine-env.sh"
}

e2e_relay_functions="user32.LoadImageW;user32.SetSystemCursor;user32.SystemParametersInfoW;\
shell32.Shell_NotifyIconA;user32.SetForegroundWindow;user32.TrackPopupMenuEx;user32.MessageBoxW;user32.PostMessageW;\
user32.DestroyWindow;user32.EnumThreadWindows;user32.CreateIconFromResourceEx;kernel32.OutputDebugStringW"

e2e_configure_prefix() {
  local reg
  reg=$(mktemp --suffix=.reg)
  cat >"$reg" <<REG
REGEDIT4

[HKEY_CURRENT_USER\\Software\\Wine\\X11 Driver]
"Managed"="N"

[HKEY_CURRENT_USER\\Software\\Wine\\Debug]
"RelayInclude"="$e2e_relay_functions"
REG
  quillomere_wine_reg_import "$reg"
  rm -f "$reg"
}

# e2e_setup CASE BIN_DIR PROBE PHASE PREFIX ARTIFACTS: the common start of
# every test. Leaves the display up and the shell ready.
e2e_setup() {
  E2E_CASE=$1
  E2E_BIN=$(cd "$2" && pwd)
  E2E_PROBE=$3
  E2E_PHASE=$4
  e2e_use_prefix "$5"
  E2E_OUT="$6/$E2E_CASE"
  rm -rf "$E2E_OUT"
  mkdir -p "$E2E_OUT"
  E2E_PIDS=()
  trap e2e_cleanup EXIT

  [ -f "$WINEPREFIX/.quillomere-ready" ] || e2e_fail "no test prefix at $WINEPREFIX (run the e2e.prefix test)"
  local file
  for file in default.cur moon{1..20}.cur; do
    [ -f "$E2E_BIN/$file" ] || e2e_fail "$E2E_BIN/$file is missing (the artwork target makes the cursor files)"
  done

  e2e_start_xvfb "$E2E_OUT"
  e2e_log "$E2E_CASE on display $DISPLAY, artifacts in $E2E_OUT"
  # The desktop and its tray come up with this quiet process, so that the
  # relay log of quillomere.exe holds its own calls only.
  wine "$E2E_PROBE" wait-shell || e2e_fail "the shell's tray did not come up"
}

e2e_cleanup() {
  local status=$?
  local pid
  for pid in "${E2E_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  wineserver -k 2>/dev/null || true
  [ -n "${E2E_XVFB_PID:-}" ] && kill "$E2E_XVFB_PID" 2>/dev/null || true
  wait 2>/dev/null || true
  [ "$status" -eq 0 ] && e2e_log "$E2E_CASE passed" || e2e_log "$E2E_CASE failed; see $E2E_OUT"
  exit "$status"
}

# e2e_start NAME [EXE [FOLDER]]: starts quillomere.exe (from FOLDER as its
# current directory) with its relay log in $E2E_OUT/NAME.log, and the debug
# channels of E2E_DEBUG_EXTRA (",+menu") too. Sets E2E_PID and E2E_LOG.
e2e_start() {
  local name=$1 exe=${2:-$E2E_BIN/quillomere.exe} folder=${3:-$E2E_OUT}
  E2E_LOG="$E2E_OUT/$name.log"
  (cd "$folder" && WINEDEBUG="+relay,fixme+cursor${E2E_DEBUG_EXTRA:-}" exec wine "$exe") >"$E2E_LOG" 2>&1 &
  E2E_PID=$!
  E2E_PIDS+=("$E2E_PID")
}

e2e_running() { kill -0 "$1" 2>/dev/null; }
e2e_ended() { ! e2e_running "$1"; }

# Waits for a process of ours to end and returns its exit status.
e2e_wait_exit() {
  local pid=$1 seconds=${2:-20}
  e2e_wait "$seconds" "process $pid to end" e2e_ended "$pid"
  local status=0
  wait "$pid" || status=$?
  return "$status"
}

e2e_tray_window() { xdotool search --onlyvisible --name "^$E2E_TRAY_WINDOW\$" 2>/dev/null | head -n 1; }
e2e_tray_shown() { [ -n "$(e2e_tray_window)" ]; }
e2e_tray_hidden() { ! e2e_tray_shown; }

# Visible windows of quillomere.exe (the popup menu, the message box): Wine
# names their X class after the executable.
e2e_program_windows() { xdotool search --onlyvisible --class 'quillomere\.exe' 2>/dev/null || true; }
e2e_program_window_shown() { [ -n "$(e2e_program_windows)" ]; }

e2e_screenshot() { import -window root "$E2E_OUT/$1.png"; }

# Moves the pointer over the first tray icon.
e2e_point_at_icon() {
  local point
  point=$(wine "$E2E_PROBE" icon-point | tr -d '\r') || e2e_fail "no tray window"
  # shellcheck disable=SC2086 # "x y"
  xdotool mousemove $point
  sleep 0.3  # let the tray see the pointer arrive before the buttons
}

# Calls in the relay log: "Call <dll>.<function>(<arguments>) ret=...".
e2e_calls() { grep -a "Call $1(" "${2:-$E2E_LOG}" || true; }
e2e_call_count() { e2e_calls "$@" | wc -l; }
e2e_called() { [ "$(e2e_call_count "$@")" -gt 0 ]; }

# The file names given to LoadImageW, one a line, as Wine writes them
# (backslashes doubled, characters outside ASCII as \xxxx).
e2e_loaded_files() {
  e2e_calls user32.LoadImageW "${1:-$E2E_LOG}" | sed -n 's/.* L"\(.*\)",0000000[0-9a-f],.*/\1/p'
}

# Each LoadImageW of a file with its result: "<file> <handle>".
e2e_loads_with_results() {
  awk '
    /Call user32.LoadImageW\(/ && / L"/ { match($0, / L"[^"]*"/); file = substr($0, RSTART + 3, RLENGTH - 4); next }
    /Ret  user32.LoadImageW\(\)/ && file != "" { match($0, /retval=[0-9a-f]+/); print file, substr($0, RSTART + 7, RLENGTH - 7); file = "" }
  ' "${1:-$E2E_LOG}"
}

# The cursor file quillomere-phase gives for instants, one a line; a
# "--hemisphere WORD" may come first.
e2e_expected_files() {
  local options=()
  if [ "${1:-}" = --hemisphere ]; then options=("$1" "$2"); shift 2; fi
  printf '%s\n' "$@" | wine "$E2E_PHASE" "${options[@]}" --at - --json | tr -d '\r' |
    sed -n 's/.*"cursorFile":"\([^"]*\)".*/\1/p'
}

# Now, as an instant in UTC: the same moment whatever the zone of the test.
e2e_now() { date -u '+%Y-%m-%dT%H:%M:%SZ'; }

# Starts the program and waits for its icon and its first cursor.
e2e_start_and_wait() {
  e2e_start "$@"
  e2e_wait 30 "the tray icon" e2e_tray_shown
  e2e_wait 30 "the first cursor file to be loaded" e2e_has_cursor_load
}
e2e_has_cursor_load() { e2e_loaded_files | grep -q '\.cur$'; }

# Opens the tray menu with a right press and release over the icon.
e2e_open_menu() {
  e2e_point_at_icon
  xdotool click 3
  e2e_wait 10 "the tray menu" e2e_program_window_shown
  sleep 0.3
}

# A text as the relay log writes a wide string: backslashes doubled; ", CR,
# LF and tab escaped; other characters outside printable ASCII as \xxxx
# (four hex digits).
e2e_relay_escape() {
  local unit out=""
  for unit in $(printf '%s' "$1" | iconv -f UTF-8 -t UTF-16LE | od -An -v -tx2); do
    case "$unit" in
      000a) out+='\n' ;;
      000d) out+='\r' ;;
      0009) out+='\t' ;;
      005c) out+="\\\\" ;;
      0022) out+='\"' ;;
      00[2-7][0-9a-f])
        if [ "$unit" = 007f ]; then out+="\\$unit"; else out+=$(printf '%b' "\\x${unit:2:2}"); fi
        ;;
      *) out+="\\$unit" ;;
    esac
  done
  printf '%s\n' "$out"
}

# The Windows form of a Unix folder as the relay log writes it.
e2e_relay_folder() { e2e_relay_escape "$(winepath -w "$1" 2>/dev/null)"; }

# Clicks the first (終了) or the last (バージョン) item of the open menu,
# a little inside its frame: the keyboard would go to the tray window,
# which has the X focus.
e2e_choose_menu_item() {
  local menu WIDTH HEIGHT X Y y
  menu=$(e2e_program_windows | head -n 1)
  [ -n "$menu" ] || e2e_fail "no menu to choose from"
  eval "$(xdotool getwindowgeometry --shell "$menu" | grep -E '^(X|Y|WIDTH|HEIGHT)=[0-9]+$')"
  case "$1" in
    first) y=$((Y + 12)) ;;
    last) y=$((Y + HEIGHT - 12)) ;;
  esac
  xdotool mousemove $((X + WIDTH / 2)) "$y"
  sleep 0.3
  xdotool click 1
}
