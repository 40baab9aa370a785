# Sourced by the scripts that run Windows programs: the project's own Wine
# prefix, created on first use, quiet unless asked otherwise.
# shellcheck shell=bash

: "${QUILLOMERE_WINEPREFIX:=${XDG_CACHE_HOME:-$HOME/.cache}/quillomere/wine}"
export WINEPREFIX="$QUILLOMERE_WINEPREFIX"
export WINEARCH=win32
: "${WINEDEBUG:=-all}"
export WINEDEBUG
# No Mono or Gecko: nothing here needs them, and their install prompts would hang.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"

# Creates the prefix once; concurrent callers (ctest -j) wait for the first.
quillomere_wine_prefix() {
  mkdir -p "$(dirname "$WINEPREFIX")"
  (
    flock 9
    if [ ! -f "$WINEPREFIX/.quillomere-ready" ]; then
      wineboot --init >/dev/null 2>&1 || true
      wineserver --wait || true
      touch "$WINEPREFIX/.quillomere-ready"
    fi
  ) 9>"$WINEPREFIX.lock"
}
