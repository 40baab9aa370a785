#!/usr/bin/env bash
# The installer and the uninstaller under Wine, in a fresh prefix of its own:
#   installer.sh SETUP STAGE_DIR FILE_LIST SHORTCUT_INFO PROBE WORK_DIR VERSION
#
#  1. a wrong /STARTUP= value installs nothing;
#  2. /S installs the files, both shortcuts and the entry in the list of
#     installed programs; the program starts from the Startup shortcut, in
#     the shortcut's working folder, and loads its cursors from its own folder;
#  3. an upgrade over the running copy ends it first (pointer restored, icon
#     removed); /STARTUP=0 takes the Startup shortcut away and a later
#     upgrade without the option keeps it away; /STARTUP=1 brings it back;
#  4. the registered quiet uninstall command ends the running program the
#     same way and leaves no file, shortcut or registry key behind.
set -euo pipefail
setup=$1 stage=$2 list=$3 shortcut_info=$4 probe=$5 work=$6 version=$7

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=tests/e2e/lib.sh
source "$here/../../tests/e2e/lib.sh"

E2E_CASE=dist.installer
E2E_OUT="$work/out"
rm -rf "$E2E_OUT"
mkdir -p "$E2E_OUT"
E2E_PIDS=()
# Wine's menu builder copies every new shortcut into the desktop menus of
# this machine's user; here it writes into the test's folder instead.
export XDG_DATA_HOME="$work/xdg/data" XDG_CONFIG_HOME="$work/xdg/config"
rm -rf "$work/xdg"

bash "$e2e_here/prepare_prefix.sh" "$work/wineprefix"
e2e_use_prefix "$work/wineprefix"
trap e2e_cleanup EXIT
e2e_start_xvfb "$E2E_OUT"
wine "$probe" wait-shell || e2e_fail "the shell's tray did not come up"

# --- Where things go, as the prefix's shell names them -----------------------

win_env() { wine cmd /c "echo %$1%" | tr -d '\r'; }
lower() { tr '[:upper:]' '[:lower:]' <<<"$1"; }

profile=$(win_env USERPROFILE)
programs="$(win_env APPDATA)\\Microsoft\\Windows\\Start Menu\\Programs"
install_dir="$(win_env LOCALAPPDATA)\\Programs\\Quillomere"
menu_lnk="$programs\\Quillomere.lnk"
startup_lnk="$programs\\Startup\\Quillomere.lnk"
app_key='HKCU\Software\Quillomere'
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quillomere'

unix_path() { winepath -u "$1" 2>/dev/null; }
install_unix=$(unix_path "$install_dir")

# --- Helpers -------------------------------------------------------------------

run_setup() {
  e2e_log "setup $*"
  local status=0
  wine "$setup" "$@" >>"$E2E_OUT/setup.log" 2>&1 || status=$?
  return "$status"
}

exists() { [ -e "$(unix_path "$1")" ]; }

# Registry values as `reg query` prints them: "    NAME    REG_TYPE    DATA".
reg_value() {
  wine reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' | sed -n "s/^ *$2 \{1,\}REG_[A-Z_]* \{1,\}//p"
}
key_exists() { wine reg query "$1" >/dev/null 2>&1; }

expect_value() {
  local key=$1 name=$2 want=$3 got
  got=$(reg_value "$key" "$name")
  [ "$got" = "$want" ] || e2e_fail "$key\\$name is '$got', expected '$want'"
}

# Line N of what the shell reads from a shortcut: 1 target, 2 working
# folder, 3 arguments.
shortcut_field() { wine "$shortcut_info" "$1" | tr -d '\r' | sed -n "$2p"; }

expect_shortcut() {
  local lnk=$1 target folder arguments
  exists "$lnk" || e2e_fail "no shortcut $lnk"
  target=$(shortcut_field "$lnk" 1)
  folder=$(shortcut_field "$lnk" 2)
  arguments=$(shortcut_field "$lnk" 3)
  [ "$(lower "$target")" = "$(lower "$install_dir\\quillomere.exe")" ] ||
    e2e_fail "$lnk starts '$target', not the installed program"
  [ "$(lower "$folder")" = "$(lower "$profile")" ] ||
    e2e_fail "$lnk starts in '$folder', expected the profile folder $profile"
  [ -z "$arguments" ] || e2e_fail "$lnk passes arguments '$arguments'"
}

# The installed files: exactly the build's list and the uninstaller, each as
# the build made it.
expect_installed_files() {
  local expected actual file
  expected=$({ cat "$list"; echo uninstall.exe; } | sort)
  actual=$(find "$install_unix" -mindepth 1 -printf '%P\n' | sort)
  if [ "$expected" != "$actual" ]; then
    diff <(printf '%s\n' "$expected") <(printf '%s\n' "$actual") >&2 || true
    e2e_fail "the install folder does not hold the build's files (< expected, > installed)"
  fi
  while read -r file; do
    cmp -s "$stage/$file" "$install_unix/$file" || e2e_fail "installed $file differs from the build's"
  done <"$list"
}

relay_install_dir=${install_dir//\\/\\\\}

# Every cursor file the program loaded came from the install folder, and the
# first one it loaded became the system's arrow (OCR_NORMAL, 7f00).
expect_cursors_from_install_dir() {
  local loads first handle
  loads=$(e2e_loads_with_results "$E2E_LOG" | grep -i '\.cur ' || true)
  [ -n "$loads" ] || e2e_fail "no cursor file was loaded (see $E2E_LOG)"
  if grep -viF -- "$relay_install_dir\\\\" <<<"$loads" >&2; then
    e2e_fail "cursor files were loaded from outside $install_dir"
  fi
  first=$(head -n 1 <<<"$loads")
  handle=${first##* }
  [ "$handle" != 00000000 ] || e2e_fail "loading ${first% *} failed"
  e2e_calls user32.SetSystemCursor | grep -q "SetSystemCursor($handle,00007f00)" ||
    e2e_fail "the cursor of ${first% *} was not made the arrow"
}

# The program's end as its log shows it: default.cur from the install folder
# loaded and made the arrow, then the icon deleted (NIM_DELETE, 2).
expect_clean_end() {
  local last handle
  last=$(e2e_loads_with_results "$E2E_LOG" | grep -i '\.cur ' | tail -n 1)
  [ "$(lower "${last% *}")" = "$(lower "$relay_install_dir\\\\default.cur")" ] ||
    e2e_fail "the last cursor loaded was '${last% *}', not the installed default.cur"
  handle=${last##* }
  [ "$handle" != 00000000 ] || e2e_fail "default.cur did not load"
  e2e_calls user32.SetSystemCursor | tail -n 1 | grep -q "SetSystemCursor($handle,00007f00)" ||
    e2e_fail "default.cur was not made the arrow at the end"
  e2e_calls shell32.Shell_NotifyIconA | tail -n 1 | grep -q 'Shell_NotifyIconA(00000002,' ||
    e2e_fail "the tray icon was not deleted at the end"
  e2e_wait 10 "the tray icon to go" e2e_tray_hidden
}

# Starts the target of a shortcut the way the shell does: in the shortcut's
# working folder. Waits for the icon and the first cursor.
start_from_shortcut() {
  local name=$1 lnk=$2 target folder
  target=$(shortcut_field "$lnk" 1)
  folder=$(shortcut_field "$lnk" 2)
  [ "$(lower "$folder")" != "$(lower "$install_dir")" ] ||
    e2e_fail "$lnk starts in the install folder itself"
  e2e_start_and_wait "$name" "$target" "$(unix_path "$folder")"
  [ "$(wine "$probe" form1 | tr -d '\r')" = hidden ] || e2e_fail "Form1 is not there, hidden"
  PROGRAM_PID=$E2E_PID
}

# --- 1. A wrong option installs nothing ----------------------------------------

status=0
run_setup /S /STARTUP=yes || status=$?
[ "$status" -eq 2 ] || e2e_fail "/STARTUP=yes ended with status $status, expected 2"
[ ! -e "$install_unix" ] || e2e_fail "/STARTUP=yes installed files"
! key_exists "$uninstall_key" || e2e_fail "/STARTUP=yes wrote the uninstall entry"

# --- 2. First install ----------------------------------------------------------

run_setup /S || e2e_fail "the silent install failed"
expect_installed_files
expect_shortcut "$menu_lnk"
expect_shortcut "$startup_lnk"
expect_value "$uninstall_key" DisplayName Quillomere
expect_value "$uninstall_key" DisplayVersion "$version"
expect_value "$uninstall_key" InstallLocation "$install_dir"
expect_value "$uninstall_key" UninstallString "\"$install_dir\\uninstall.exe\""
expect_value "$app_key" StartAtSignIn 0x1

start_from_shortcut startup "$startup_lnk"
expect_cursors_from_install_dir

# --- 3. Upgrades over the running copy --------------------------------------

run_setup /S /STARTUP=0 || e2e_fail "the upgrade with /STARTUP=0 failed"
e2e_wait_exit "$PROGRAM_PID" 10 || e2e_fail "the running copy ended with status $?"
expect_clean_end
expect_installed_files
expect_shortcut "$menu_lnk"
! exists "$startup_lnk" || e2e_fail "/STARTUP=0 left the Startup shortcut"
expect_value "$app_key" StartAtSignIn 0x0

run_setup /S || e2e_fail "the second upgrade failed"
! exists "$startup_lnk" || e2e_fail "an upgrade brought back the Startup shortcut the user turned off"
expect_value "$app_key" StartAtSignIn 0x0
expect_installed_files

# On again, so that the uninstaller has both shortcuts to remove.
run_setup /S /STARTUP=1 || e2e_fail "the upgrade with /STARTUP=1 failed"
expect_shortcut "$startup_lnk"
expect_value "$app_key" StartAtSignIn 0x1

# --- 4. Uninstall ----------------------------------------------------------------

start_from_shortcut menu "$menu_lnk"
expect_cursors_from_install_dir

quiet=$(reg_value "$uninstall_key" QuietUninstallString)
uninstaller=${quiet#\"}
uninstaller=${uninstaller%%\"*}
[ "$quiet" = "\"$uninstaller\" /S" ] || e2e_fail "QuietUninstallString is '$quiet'"
[ "$(lower "$uninstaller")" = "$(lower "$install_dir\\uninstall.exe")" ] ||
  e2e_fail "the uninstall command runs '$uninstaller'"
e2e_log "uninstall: $quiet"
wine "$uninstaller" /S >>"$E2E_OUT/setup.log" 2>&1 || e2e_fail "the uninstaller failed to start"
# The uninstaller hands over to a copy of itself in the temporary folder, so
# that it can delete itself: wait for every Windows process to end, which
# also tells that nothing kept the program alive.
e2e_wait_exit "$PROGRAM_PID" 30 || e2e_fail "the program ended with status $?"
expect_clean_end
timeout 60 wineserver --wait || e2e_fail "Wine's processes did not end after the uninstall"

[ ! -e "$install_unix" ] || e2e_fail "the install folder is still there: $(ls -A "$install_unix")"
! exists "$menu_lnk" || e2e_fail "the Start-menu shortcut is still there"
! exists "$startup_lnk" || e2e_fail "the Startup shortcut is still there"
! key_exists "$uninstall_key" || e2e_fail "the uninstall entry is still there"
! key_exists "$app_key" || e2e_fail "$app_key is still there"
