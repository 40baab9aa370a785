#!/usr/bin/env bash
# End-to-end tests of quillomere.exe under Wine on a virtual display:
#   tray_cases.sh CASE BIN_DIR PROBE PHASE PREFIX ARTIFACTS
# BIN_DIR holds quillomere.exe and its cursor files, PROBE and PHASE are
# quillomere-e2e-probe.exe and quillomere-phase.exe, PREFIX the test prefix
# (tests/e2e/prepare_prefix.sh), ARTIFACTS where logs and screenshots go.
# QUILLOMERE_HOMEPAGE_URL is the address the version message should show.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=tests/e2e/lib.sh
source "$here/lib.sh"

[ $# -eq 6 ] || { echo "usage: $0 CASE BIN_DIR PROBE PHASE PREFIX ARTIFACTS" >&2; exit 2; }

readonly NIM_ADD='Shell_NotifyIconA(00000000,'
readonly NIM_DELETE='Shell_NotifyIconA(00000002,'

# Line number of the first log line matching a fixed string (0 if none).
first_line() { grep -anF -- "$1" "${2:-$E2E_LOG}" | head -n 1 | cut -d: -f1 || true; }
line_count() { grep -acF -- "$1" "${2:-$E2E_LOG}" || true; }

# Form1's handle as the relay log writes it (from its SetForegroundWindow).
form1_handle() { e2e_calls user32.SetForegroundWindow | head -n 1 | sed -n 's/.*SetForegroundWindow(\([0-9a-f]*\)).*/\1/p'; }

# The cursor file names (after the last backslash) loaded so far.
loaded_names() { e2e_loaded_files | grep '\.cur$' | sed 's/.*\\//' || true; }

# Conditions for e2e_wait, read afresh at every try.
loads_more_than() { [ "$(loaded_names | wc -l)" -gt "$1" ]; }
calls_more_than() { [ "$(e2e_call_count "$1")" -gt "$2" ]; }
log_has() { grep -aqF -- "$1" "$E2E_LOG"; }
menu_closed() { ! e2e_program_window_shown; }
box_closed() { ! wine "$E2E_PROBE" box-text Quillomere >/dev/null 2>&1; }

# バージョン from the tray menu, and the box it opens.
open_version_box() {
  e2e_open_menu
  e2e_choose_menu_item last
  e2e_wait 10 "the version message" wine "$E2E_PROBE" box-text Quillomere
}

# Closes the version box with its OK button.
close_version_box() {
  local ok
  ok=$(wine "$E2E_PROBE" box-button Quillomere | tr -d '\r') || e2e_fail "no OK button"
  # shellcheck disable=SC2086 # "x y"
  xdotool mousemove $ok click 1
  e2e_wait 10 "the version box to close" box_closed
}

# Checks that the bare name was loaded with handle H and made the arrow.
# Prints the handle.
installed_handle() {
  local name=$1 handle
  handle=$(e2e_loads_with_results | grep -F "\\$name " | tail -n 1 | cut -d' ' -f2)
  [ -n "$handle" ] && [ "$handle" != 00000000 ] || e2e_fail "$name was not loaded"
  e2e_called "user32.SetSystemCursor" && e2e_calls user32.SetSystemCursor | grep -q "($handle,00007f00)" ||
    e2e_fail "$name (handle $handle) was not made the normal arrow"
  grep -aiq "fixme:cursor:SetSystemCursor ($handle,00007f00)" "$E2E_LOG" ||
    e2e_fail "no SetSystemCursor fixme line for $handle"
  echo "$handle"
}

# The close of the program: the default arrow put back before the icon is
# removed, then the process gone with status 0 and the tray empty.
expect_closed_with_default() {
  e2e_wait_exit "$E2E_PID" || e2e_fail "quillomere.exe ended with status $?"
  local handle restore delete
  handle=$(installed_handle default.cur)
  restore=$(first_line "Call user32.SetSystemCursor($handle,00007f00)")
  delete=$(first_line "$NIM_DELETE")
  [ "${delete:-0}" -gt 0 ] || e2e_fail "the icon was not removed"
  [ "$restore" -lt "$delete" ] || e2e_fail "the icon went before the default arrow came back"
  e2e_wait 10 "the tray icon to go" e2e_tray_hidden
}

# A copy of the program and its cursor files in another folder; prints it.
copy_program() {
  local folder=$1
  shift
  mkdir -p "$folder"
  cp "$E2E_BIN/quillomere.exe" "$@" "$folder/"
  echo "$folder"
}

case_start() {
  local before after
  before=$(e2e_now)
  e2e_start_and_wait quillomere
  after=$(e2e_now)
  e2e_screenshot started

  [ "$(line_count "$NIM_ADD")" -eq 1 ] || e2e_fail "the icon was not added exactly once"
  [ "$(wine "$E2E_PROBE" form1 | tr -d '\r')" = hidden ] || e2e_fail "Form1 is not a hidden window"

  # The first install: the file the phase command gives for the same
  # instant, from the executable's folder.
  local first folder expected
  first=$(e2e_loaded_files | grep '\.cur$' | head -n 1)
  folder=$(e2e_relay_folder "$E2E_BIN")
  expected=$(e2e_expected_files "$before" "$after" | sort -u)
  [ -n "$expected" ] || e2e_fail "quillomere-phase gave no cursor file"
  e2e_log "first cursor $first; quillomere-phase says $(echo "$expected" | tr '\n' ' ')"
  [ "${first%\\*}" = "${folder}\\" ] || e2e_fail "$first is not in the executable's folder $folder"
  echo "$expected" | grep -qxF "${first##*\\}" || e2e_fail "loaded ${first##*\\}, expected $expected"
  installed_handle "${first##*\\}" >/dev/null
}

case_second_instance() {
  e2e_start_and_wait first
  local first_pid=$E2E_PID first_log=$E2E_LOG
  e2e_start second
  e2e_wait_exit "$E2E_PID" 20 || e2e_fail "the second copy ended with status $?"
  ! e2e_called shell32.Shell_NotifyIconA || e2e_fail "the second copy touched the tray"
  ! e2e_called user32.LoadImageW || e2e_fail "the second copy loaded something"
  e2e_running "$first_pid" || e2e_fail "the first copy is gone"
  [ "$(line_count "$NIM_ADD" "$first_log")" -eq 1 ] || e2e_fail "more than one icon was added"
  e2e_tray_shown || e2e_fail "the first copy's icon is gone"
}

case_menu() {
  e2e_start_and_wait quillomere
  e2e_point_at_icon
  # The menu opens on the press, before the button comes up.
  xdotool mousedown 3
  e2e_wait 10 "the menu on a right press" e2e_program_window_shown
  e2e_called user32.TrackPopupMenuEx || e2e_fail "no TrackPopupMenuEx on the press"
  xdotool mouseup 3
  sleep 0.5
  e2e_program_window_shown || e2e_fail "the menu closed when the button came up"
  e2e_screenshot menu

  # The shell's rules: the window to the foreground first, then the menu.
  local foreground track
  foreground=$(first_line "Call user32.SetForegroundWindow(")
  track=$(first_line "Call user32.TrackPopupMenuEx(")
  [ -n "$foreground" ] && [ "$foreground" -lt "$track" ] || e2e_fail "SetForegroundWindow did not come before the menu"

  e2e_running "$E2E_PID" || e2e_fail "the program ended"
}

case_clicks() {
  e2e_start_and_wait quillomere
  e2e_point_at_icon
  xdotool click 1
  sleep 0.5
  xdotool click --repeat 2 --delay 100 1
  sleep 1.5
  # They reached the program as tray callbacks (left down, double click) ...
  local callback
  for callback in 00000201 00000203; do
    grep -aq "msg=WM_MOUSEMOVE,wp=00000001,lp=$callback)" "$E2E_LOG" || e2e_fail "no tray callback $callback"
  done
  # ... and did nothing.
  ! e2e_called user32.TrackPopupMenuEx || e2e_fail "a left click or double click opened the menu"
  ! e2e_program_window_shown || e2e_fail "a window appeared after left clicks"
  # A right press still opens the menu, once.
  xdotool click 3
  e2e_wait 10 "the menu after the left clicks" e2e_program_window_shown
  [ "$(e2e_call_count user32.TrackPopupMenuEx)" -eq 1 ] || e2e_fail "the menu opened more than once"
}

case_version() {
  e2e_start_and_wait quillomere
  open_version_box
  sleep 0.5
  e2e_screenshot version

  local url=${QUILLOMERE_HOMEPAGE_URL:?} text
  text=$(wine "$E2E_PROBE" box-text Quillomere | tr -d '\r')
  printf '%s\n' "$text" >"$E2E_OUT/box-text.txt"
  echo "$text" | grep -qxF "Quillomere Version 0.13\\r\\n\\r\\n$url" ||
    e2e_fail "the box does not say 'Quillomere Version 0.13', an empty line and $url: $text"
  local call
  call=$(e2e_calls user32.MessageBoxW)
  echo "$call" | grep -qF "L\"$(e2e_relay_escape $'Quillomere Version 0.13\r\n\r\n'"$url")\"" &&
    echo "$call" | grep -qF 'L"Quillomere",00000040)' ||
    e2e_fail "MessageBoxW was not called with the text, the title Quillomere and style 64: $call"

  # After the menu, a posted WM_NULL to Form1 (the shell's rule).
  local menu_done null
  menu_done=$(first_line "Ret  user32.TrackPopupMenuEx(")
  null=$(first_line "Call user32.PostMessageW($(form1_handle),00000000,")
  [ -n "$menu_done" ] && [ -n "$null" ] && [ "$menu_done" -lt "$null" ] ||
    e2e_fail "no WM_NULL posted after the menu"

  close_version_box
  e2e_running "$E2E_PID" || e2e_fail "the program ended with the box"
}

case_exit() {
  e2e_start_and_wait quillomere
  e2e_open_menu
  e2e_choose_menu_item first
  expect_closed_with_default
  local loads_after
  loads_after=$(sed -n "$(first_line "$NIM_DELETE"),\$p" "$E2E_LOG" | grep -ac 'Call user32.LoadImageW(' || true)
  [ "$loads_after" -eq 0 ] || e2e_fail "a cursor was loaded after the icon was removed"
}

# Exit asks for the user's own cursor scheme first. Wine does not implement
# that reload (SPI_SETCURSORS answers FALSE), so default.cur is tried next;
# without it the program still ends cleanly.
case_exit_without_default() {
  local app
  app=$(copy_program "$E2E_OUT/app" "$E2E_BIN"/moon{1..20}.cur)
  e2e_start_and_wait quillomere "$app/quillomere.exe"
  e2e_open_menu
  e2e_choose_menu_item first
  e2e_wait_exit "$E2E_PID" || e2e_fail "quillomere.exe ended with status $?"

  local scheme fallback delete
  scheme=$(first_line "Call user32.SystemParametersInfoW(00000057,")
  fallback=$(first_line 'default.cur')
  delete=$(first_line "$NIM_DELETE")
  [ -n "$scheme" ] || e2e_fail "the cursor scheme was not reloaded"
  [ -n "$fallback" ] && [ "$scheme" -lt "$fallback" ] || e2e_fail "default.cur was not tried after the scheme"
  e2e_loads_with_results | grep -qE '\\default\.cur 00000000$' || e2e_fail "default.cur did not fail to load"
  [ -n "$delete" ] && [ "$fallback" -lt "$delete" ] || e2e_fail "the icon was not removed after the restore"
  [ "$(sed -n "${scheme},\$p" "$E2E_LOG" | grep -ac 'moon[0-9]*\.cur')" -eq 0 ] ||
    e2e_fail "a phase cursor was installed again after the restore"
  e2e_wait 10 "the tray icon to go" e2e_tray_hidden
}

# Quick right presses: the second within the double-click time arrives as a
# right double click, and opens the menu too. (Escape cannot close the menu
# here: without a window manager the keyboard stays with Wine's tray window;
# a click elsewhere closes it, and the second press follows at once.)
case_quick_presses() {
  e2e_start_and_wait quillomere
  local point
  point=$(wine "$E2E_PROBE" icon-point | tr -d '\r')
  e2e_point_at_icon
  xdotool click 3
  e2e_wait 10 "the menu on the first press" e2e_program_window_shown
  # shellcheck disable=SC2086 # "x y"
  xdotool mousemove 20 20 click 1 mousemove $point click 3
  e2e_wait 10 "the menu on the quick second press" calls_more_than user32.TrackPopupMenuEx 1
  log_has "msg=WM_MOUSEMOVE,wp=00000001,lp=00000206)" || e2e_fail "the second press did not come as a double click"
  e2e_wait 10 "the second menu" e2e_program_window_shown
}

# The menu tracks the right button (TPM_RIGHTBUTTON), and a menu opened on a
# held press closes on a click elsewhere. On Windows a press, a drag and a
# release on an item picks it; under Wine the release after the drag does
# not reach the menu (the tray window, where the button went down, keeps the
# pointer's grab), so the menu stays open and takes a click instead.
case_menu_buttons() {
  e2e_start_and_wait quillomere
  e2e_point_at_icon
  xdotool mousedown 3
  e2e_wait 10 "the menu on a held press" e2e_program_window_shown
  e2e_calls user32.TrackPopupMenuEx | grep -q '([0-9a-f]*,00000002,' || e2e_fail "the menu does not track the right button"
  local menu WIDTH HEIGHT X Y
  menu=$(e2e_program_windows | head -n 1)
  eval "$(xdotool getwindowgeometry --shell "$menu" | grep -E '^(X|Y|WIDTH|HEIGHT)=[0-9]+$')"
  xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT - 12))
  sleep 0.3
  xdotool mouseup 3
  sleep 1
  if ! wine "$E2E_PROBE" box-text Quillomere >/dev/null 2>&1; then
    e2e_log "Wine: the release after the drag did not reach the menu; picking the item with a click"
    e2e_program_window_shown || e2e_fail "the menu closed without picking an item"
    xdotool click 1
  fi
  e2e_wait 10 "the version box" wine "$E2E_PROBE" box-text Quillomere
  close_version_box

  e2e_point_at_icon
  xdotool mousedown 3
  e2e_wait 10 "the menu on a second held press" calls_more_than user32.TrackPopupMenuEx 1
  sleep 0.5
  xdotool mouseup 3
  sleep 0.3
  xdotool mousemove 20 20 click 1
  sleep 1
  if e2e_program_window_shown; then
    # Wine 8, with or without TPM_RIGHTBUTTON: when the button was held while
    # the menu opened, neither a click elsewhere nor one on an item reaches
    # the menu afterwards; a click that follows the press at once (case
    # quick-presses) closes it. WM_CLOSE still ends the program cleanly.
    e2e_log "Wine: a click elsewhere did not close a menu opened on a held press; closing with WM_CLOSE"
    wine "$E2E_PROBE" close
    e2e_wait_exit "$E2E_PID" || e2e_fail "quillomere.exe ended with status $?"
  fi
}

# A burst of 50 cursor-scheme notices costs one load, not 50.
case_notice_burst() {
  e2e_start_and_wait quillomere
  local count
  count=$(loaded_names | wc -l)
  wine "$E2E_PROBE" cursor-scheme 50
  e2e_wait 10 "the reinstall after the burst" loads_more_than "$count"
  sleep 1.5
  [ "$(loaded_names | wc -l)" -eq $((count + 1)) ] ||
    e2e_fail "50 notices led to $(( $(loaded_names | wc -l) - count )) loads"
}

# A change of scaling to 200 %: the cursor is loaded at the pointer size for
# it and the tray icon again at the small-icon size for it.
case_scaling() {
  e2e_start_and_wait quillomere
  local before
  before=$(e2e_call_count shell32.Shell_NotifyIconA)
  wine "$E2E_PROBE" dpi-changed 192 || e2e_fail "Form1 was not found"
  # LoadImageW(..., IMAGE_CURSOR, 64, 64, LR_LOADFROMFILE) and
  # LoadImageW(instance, icon group 1, IMAGE_ICON, 32, 32, ...).
  e2e_wait 10 "a cursor loaded at 64 px" log_has '.cur",00000002,00000040,00000040,00000010)'
  log_has ',00000001,00000001,00000020,00000020,' || e2e_fail "the tray icon was not loaded again at 32 px"
  [ "$(e2e_call_count shell32.Shell_NotifyIconA)" -gt "$before" ] &&
    e2e_calls shell32.Shell_NotifyIconA | tail -n 1 | grep -q '(00000001,' || e2e_fail "no NIM_MODIFY with the new icon"
}

# Cursor files in a folder whose path is longer than MAX_PATH: read through
# the \\?\ form and made into a cursor from memory.
case_long_path() {
  local folder=$E2E_OUT/app n
  for n in 1 2 3 4 5 6; do folder="$folder/a-folder-with-a-long-name-to-pass-the-old-limit-of-windows-paths-$n"; done
  local app
  app=$(copy_program "$folder" "$E2E_BIN"/moon{1..20}.cur "$E2E_BIN/default.cur")
  # As Windows sees it: Z: and the Unix path (winepath stops at MAX_PATH).
  local windows_path="Z:$app/quillomere.exe"
  [ "${#windows_path}" -gt 300 ] || e2e_fail "the path is only ${#windows_path} characters"
  e2e_start quillomere "$app/quillomere.exe"
  e2e_wait 20 "a cursor made from a long path" log_has 'Call user32.SetSystemCursor('
  e2e_called user32.CreateIconFromResourceEx || e2e_fail "no cursor made from memory"
  local handle
  handle=$(grep -a "Ret  user32.CreateIconFromResourceEx(" "$E2E_LOG" | head -n 1 | sed -n 's/.* retval=\([0-9a-f]*\).*/\1/p')
  [ -n "$handle" ] && [ "$handle" != 00000000 ] || e2e_fail "CreateIconFromResourceEx gave no cursor"
  e2e_calls user32.SetSystemCursor | grep -q "($handle,00007f00)" || e2e_fail "the cursor $handle was not installed"
  wine "$E2E_PROBE" close
  e2e_wait_exit "$E2E_PID" || e2e_fail "quillomere.exe ended with status $?"
  [ "$(e2e_call_count user32.CreateIconFromResourceEx)" -ge 2 ] || e2e_fail "default.cur was not loaded at the close"
}

# A close while the menu is open ends the program without posting to the
# window it destroyed; while the version box is open, a right press brings
# it to the front instead of opening a second menu.
case_nested_close() {
  e2e_start_and_wait quillomere
  open_version_box
  local menus foreground
  menus=$(e2e_call_count user32.TrackPopupMenuEx)
  foreground=$(e2e_call_count user32.SetForegroundWindow)
  e2e_point_at_icon
  xdotool click 3
  e2e_wait 10 "the box brought to the front" calls_more_than user32.SetForegroundWindow "$foreground"
  sleep 0.5
  [ "$(e2e_call_count user32.TrackPopupMenuEx)" -eq "$menus" ] || e2e_fail "a second menu opened behind the box"

  close_version_box
  e2e_open_menu
  wine "$E2E_PROBE" close
  e2e_wait_exit "$E2E_PID" || e2e_fail "quillomere.exe ended with status $?"
  local destroyed
  destroyed=$(first_line "Call user32.DestroyWindow($(form1_handle))")
  [ -n "$destroyed" ] || e2e_fail "Form1 was not destroyed"
  [ "$(sed -n "${destroyed},\$p" "$E2E_LOG" | grep -ac "Call user32.PostMessageW($(form1_handle),")" -eq 0 ] ||
    e2e_fail "a message was posted to Form1 after it was destroyed"
}

# Failures are told to the debugger channel, once each: here every cursor
# file is missing.
case_failure_report() {
  local app
  app=$(copy_program "$E2E_OUT/app")
  e2e_start quillomere "$app/quillomere.exe"
  # The relay log names the function KERNEL32.OutputDebugStringW.
  e2e_wait 20 "a failure report" log_has 'OutputDebugStringW('
  log_has 'L"Quillomere: cannot load moon' || e2e_fail "no report of the missing cursor file"
  wine "$E2E_PROBE" cursor-scheme
  sleep 1.5
  local name
  name=$(grep -a 'L"Quillomere: cannot load moon' "$E2E_LOG" | head -n 1 |
    sed -n 's/.*cannot load \(moon[0-9]*\.cur\).*/\1/p')
  [ "$(grep -ac "L\"Quillomere: cannot load $name " "$E2E_LOG")" -eq 1 ] ||
    e2e_fail "the missing $name was reported more than once"
  e2e_running "$E2E_PID" || e2e_fail "the program ended without its cursor files"
}

# The tip tells the lit share and the phase, and the next full and new Moon
# on the local clock (TZ=UTC here), as quillomere-phase gives them; it is set
# again after "TaskbarCreated". (That it changes with the percent is tested
# natively, with a clock that moves: here the clock is the machine's.)
case_tip() {
  e2e_start_and_wait quillomere
  local now tip json
  now=$(e2e_now)
  tip=$(wine "$E2E_PROBE" tip-text | tr -d '\r')
  json=$(wine "$E2E_PHASE" --json --at "$now" | tr -d '\r')
  local percent waxing full new
  percent=$(sed -n 's/.*"percent":\([0-9]*\).*/\1/p' <<<"$json")
  waxing=$(sed -n 's/.*"waxing":\([a-z]*\).*/\1/p' <<<"$json")
  full=$(sed -n 's/.*"nextFullMoon":"\([^"]*\)".*/\1/p' <<<"$json")
  new=$(sed -n 's/.*"nextNewMoon":"\([^"]*\)".*/\1/p' <<<"$json")
  local phase_word=waning
  [ "$waxing" = true ] && phase_word=waxing
  local full_text new_text events
  # To the nearest minute, as an almanac gives it: the event lies in the
  # second before the one the command names.
  full_text="Full $(LC_ALL=C date -u -d "@$(($(date -u -d "$full" +%s) + 29))" '+%b %-d %-H:%M')"
  new_text="New $(LC_ALL=C date -u -d "@$(($(date -u -d "$new" +%s) + 29))" '+%b %-d %-H:%M')"
  if [[ $full < $new ]]; then events="$full_text, $new_text"; else events="$new_text, $full_text"; fi
  local want="Quillomere\\n$percent % lit, $phase_word\\n$events"
  e2e_log "tip: $tip"
  # A tick may have moved the percent between the two readings; the events stay.
  grep -qxF -- "$want" <<<"$tip" || grep -qE "^Quillomere\\n[0-9]+ % lit, (waxing|waning)\\n$events\$" <<<"$tip" ||
    e2e_fail "the tip is '$tip', expected '$want'"
  e2e_point_at_icon
  sleep 1.5
  e2e_screenshot tip

  wine "$E2E_PROBE" drop-icon
  e2e_wait 5 "the icon to go" e2e_tray_hidden
  wine "$E2E_PROBE" taskbar-created
  e2e_wait 10 "the icon again" e2e_tray_shown
  [ "$(wine "$E2E_PROBE" tip-text | tr -d '\r')" = "$tip" ] || e2e_fail "the tip was not set again after TaskbarCreated"
}

# Under TZ=America/Los_Angeles (Wine takes its zone from TZ) the program
# shows the Moon of the true instant, the file quillomere-phase gives for it
# in UTC, not the one for the local clock read as UTC+9.
case_time_zone() {
  local before after local_clock
  before=$(e2e_now)
  local_clock=$(date '+%Y-%m-%dT%H:%M:%S')+09:00
  e2e_start_and_wait quillomere
  after=$(e2e_now)
  local first expected old
  first=$(loaded_names | head -n 1)
  expected=$(e2e_expected_files "$before" "$after" | sort -u)
  old=$(e2e_expected_files "$local_clock")
  e2e_log "first cursor $first; for the true instant $(echo "$expected" | tr '\n' ' ');" \
    "for the Los Angeles clock read as UTC+9 $old"
  echo "$expected" | grep -qxF "$first" || e2e_fail "loaded $first, expected $expected"
  if [ "$old" = "$first" ]; then
    e2e_log "at this moment both ways give $old: the first install cannot tell them apart"
  fi
  [ "$(wine "$E2E_PHASE" --json --at "$local_clock" | tr -d '\r' | sed -n 's/.*"utc":"\([^"]*\)".*/\1/p')" != \
    "$(wine "$E2E_PHASE" --json --at "$before" | tr -d '\r' | sed -n 's/.*"utc":"\([^"]*\)".*/\1/p')" ] ||
    e2e_fail "the Los Angeles clock read as UTC+9 is the true instant: TZ did not reach Wine"
}

# A user in Australia (nation 12) sees the mirror image: the southern column.
# Back to Japan (122) and an "intl" broadcast: the northern file, once.
case_south() {
  # The prefix is shared with the other cases: its region goes back at the end.
  E2E_ORIGINAL_NATION=$(wine "$E2E_PROBE" nation | tr -d '\r')
  trap 'wine "$E2E_PROBE" set-nation "$E2E_ORIGINAL_NATION" || true; e2e_cleanup' EXIT
  wine "$E2E_PROBE" set-nation 12 || e2e_fail "could not set the region to Australia"
  local before after
  before=$(e2e_now)
  e2e_start_and_wait quillomere
  after=$(e2e_now)
  local first south north
  first=$(loaded_names | head -n 1)
  south=$(e2e_expected_files --hemisphere south "$before" "$after" | sort -u)
  e2e_log "first cursor $first; quillomere-phase says $(echo "$south" | tr '\n' ' ') in the south"
  echo "$south" | grep -qxF "$first" || e2e_fail "loaded $first, expected the southern $south"
  [ "$(e2e_expected_files "$after")" = "$(e2e_expected_files --hemisphere south "$after")" ] ||
    e2e_fail "quillomere-phase does not take the southern column from the region by itself"

  north=$(e2e_expected_files --hemisphere north "$(e2e_now)")
  if [ "$north" = "$first" ]; then
    e2e_log "both columns name $north at this moment (new or full Moon): no change to see"
    return
  fi
  local count
  count=$(loaded_names | wc -l)
  wine "$E2E_PROBE" set-nation 122 || e2e_fail "could not set the region to Japan"
  wine "$E2E_PROBE" intl
  e2e_wait 10 "the northern file after the region changed" loads_more_than "$count"
  sleep 2.5
  [ "$(loaded_names | wc -l)" -eq $((count + 1)) ] || e2e_fail "the change of region installed more than once"
  [ "$(loaded_names | tail -n 1)" = "$north" ] || e2e_fail "installed $(loaded_names | tail -n 1), not $north"
}

case_wm_close() {
  e2e_start_and_wait quillomere
  wine "$E2E_PROBE" close || e2e_fail "Form1 was not found by its class and caption"
  expect_closed_with_default
}

case_end_session() {
  e2e_start_and_wait quillomere
  wine "$E2E_PROBE" end-session || e2e_fail "Form1 refused the end of the session"
  expect_closed_with_default
}

case_taskbar_created() {
  e2e_start_and_wait quillomere
  # As when Explorer restarts: the icon is gone, then the shell says so.
  wine "$E2E_PROBE" drop-icon || e2e_fail "could not remove the icon"
  e2e_wait 10 "the icon to be gone" e2e_tray_hidden
  wine "$E2E_PROBE" taskbar-created
  e2e_wait 10 "the icon to come back" e2e_tray_shown
  [ "$(line_count "$NIM_ADD")" -eq 2 ] || e2e_fail "the icon was not added again"
  e2e_screenshot icon-back
}

case_other_folder() {
  # A folder name with spaces and Japanese, started from another folder in
  # which every cursor file name is planted.
  local app cwd file
  app=$(copy_program "$E2E_OUT/アプリ の フォルダ" "$E2E_BIN"/default.cur "$E2E_BIN"/moon{1..20}.cur)
  cwd="$E2E_OUT/cwd"
  mkdir -p "$cwd"
  for file in default.cur moon{1..20}.cur; do cp "$E2E_BIN/moon18.cur" "$cwd/$file"; done

  e2e_start_and_wait quillomere "$app/quillomere.exe" "$cwd"
  wine "$E2E_PROBE" close
  e2e_wait_exit "$E2E_PID" || e2e_fail "quillomere.exe ended with status $?"

  local folder files
  folder=$(e2e_relay_folder "$app")
  files=$(e2e_loaded_files | grep '\.cur$')
  printf '%s\n' "$files" >"$E2E_OUT/loaded.txt"
  [ "$(echo "$files" | grep -c .)" -ge 2 ] || e2e_fail "expected a phase cursor and default.cur, got: $files"
  if echo "$files" | grep -vF "${folder}\\"; then e2e_fail "files were loaded from outside $folder"; fi
  echo "$files" | grep -qF "${folder}\\\\default.cur" || e2e_fail "default.cur did not come from $folder"
}

case_reinstall() {
  e2e_start_and_wait quillomere
  local phase count
  phase=$(loaded_names | head -n 1)
  count=$(loaded_names | wc -l)

  # The system reloads its cursors, then the display changes: each puts the
  # phase cursor back once, and a reinstall never leads to another.
  local trigger
  for trigger in cursor-scheme display-change; do
    wine "$E2E_PROBE" "$trigger"
    count=$((count + 1))
    e2e_wait 10 "the phase cursor after $trigger" loads_more_than $((count - 1))
    sleep 1.5
    [ "$(loaded_names | wc -l)" -eq "$count" ] || e2e_fail "$trigger led to more than one reinstall"
    [ "$(loaded_names | tail -n 1)" = "$phase" ] || e2e_fail "$trigger installed $(loaded_names | tail -n 1), not $phase"
  done
  installed_handle "$phase" >/dev/null

  wine "$E2E_PROBE" close
  expect_closed_with_default
}

# Every cursor file loads at every size it holds, the PNG images of the large
# sizes as well as the bitmaps of the small ones, as the same picture: its
# opaque pixels in proportion to those of the 32 px bitmap. A PNG image the
# system cannot read does not load at all. At the default size the pointer
# is 32 px here.
case_cursor_files() {
  local sizes=(32 48 64 96 128) file name loaded base i size width height opaque expected
  for file in "$E2E_BIN"/moon{1..20}.cur "$E2E_BIN"/default.cur; do
    name=$(basename "$file")
    # Line 1 the default size, then one line per size.
    mapfile -t loaded < <(wine "$E2E_PROBE" cursor-size "$(winepath -w "$file")" 0 "${sizes[@]}" | tr -d '\r')
    [ "${#loaded[@]}" -eq $((${#sizes[@]} + 1)) ] || e2e_fail "$name did not load at every size: ${loaded[*]}"
    [ "${loaded[0]}" = "${loaded[1]}" ] || e2e_fail "$name at the default size is not its 32 px image"
    base=${loaded[1]##* }
    [ "$base" -gt 0 ] || e2e_fail "$name at 32 px is blank"
    for i in "${!sizes[@]}"; do
      size=${sizes[i]}
      read -r width height opaque <<<"${loaded[i + 1]}"
      [ "$width $height" = "$size $size" ] || e2e_fail "$name at $size px loaded as $width x $height"
      expected=$((base * size * size / 1024))
      [ "$opaque" -ge $((expected * 85 / 100)) ] && [ "$opaque" -le $((expected * 115 / 100)) ] ||
        e2e_fail "$name at $size px has $opaque opaque pixels, expected about $expected"
    done
  done
  e2e_log "all 21 cursor files load at ${sizes[*]} px"
}

# The menu in the user's interface language, which Wine takes from LANG when
# its server starts: Japanese under ja_JP.UTF-8, as it always was, English
# under en_US.UTF-8. Wine's +menu channel prints each item as it is added.
# The tip keeps its own rule, the code page: Japanese under 932 only.
case_menu_language() {
  E2E_DEBUG_EXTRA=",+menu" e2e_start_and_wait quillomere
  local end version tip
  if [ "$LANG" = ja_JP.UTF-8 ]; then
    end=終了 version=バージョン
  else
    end=Exit version=Version
  fi
  for item in "$end" "$version"; do
    grep -aE 'trace:menu:.*(Insert|Append)' "$E2E_LOG" | grep -qF "L\"$(e2e_relay_escape "$item")\"" ||
      e2e_fail "no menu item '$item' in the +menu trace: $(grep -a 'trace:menu:.*Insert' "$E2E_LOG" | head -n 3)"
  done
  tip=$(wine "$E2E_PROBE" tip-text | tr -d '\r')
  e2e_log "menu: $end, $version; tip: $tip"
  if [ "$LANG" = ja_JP.UTF-8 ]; then
    grep -qE '^Quillomere\\n[0-9]+ % (満ちていく月|欠けていく月)\\n(満月|新月) ' <<<"$tip" || e2e_fail "not the Japanese tip: $tip"
  else
    grep -qE '^Quillomere\\n[0-9]+ % lit, (waxing|waning)\\n(Full|New) ' <<<"$tip" || e2e_fail "not the English tip: $tip"
  fi
  e2e_open_menu
  e2e_screenshot "menu-$LANG"
  e2e_choose_menu_item first
  e2e_wait_exit "$E2E_PID" || e2e_fail "$end did not end the program with status 0"
}

case_name=$1
case "$case_name" in
  start | second-instance | menu | clicks | version | exit | exit-without-default | wm-close | \
    end-session | taskbar-created | other-folder | reinstall | south | quick-presses | menu-buttons | \
    notice-burst | scaling | long-path | nested-close | failure-report | cursor-files) ;;
  tip) export TZ=UTC ;;
  menu-ja | menu-en)
    # A server started under another LANG would keep its language.
    wineserver -k 2>/dev/null || true
    unset LC_ALL LC_MESSAGES LANGUAGE
    if [ "$case_name" = menu-ja ]; then export LANG=ja_JP.UTF-8; else export LANG=en_US.UTF-8; fi
    ;;
  time-zone) export TZ=America/Los_Angeles ;;
  *) e2e_fail "unknown case '$case_name'" ;;
esac
e2e_setup "$@"
case "$case_name" in
  menu-ja | menu-en) case_menu_language ;;
  *) "case_${case_name//-/_}" ;;
esac
