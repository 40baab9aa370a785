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

# Creates the prefix once, with the Japanese font set up; concurrent callers
# (ctest -j) wait for the first.
quillomere_wine_prefix() {
  mkdir -p "$(dirname "$WINEPREFIX")"
  (
    flock 9
    if [ ! -f "$WINEPREFIX/.quillomere-ready" ]; then
      wineboot --init >/dev/null 2>&1 || true
      wineserver --wait || true
      touch "$WINEPREFIX/.quillomere-ready"
    fi
    # Prefixes made before the font setting existed get it too.
    if [ ! -f "$WINEPREFIX/.quillomere-japanese-font" ]; then
      quillomere_wine_japanese_font
      wineserver --wait || true
      touch "$WINEPREFIX/.quillomere-japanese-font"
    fi
  ) 9>"$WINEPREFIX.lock"
}

# Imports a .reg file (REGEDIT4 text) into the prefix.
quillomere_wine_reg_import() {
  wine regedit /S "$(winepath -w "$1")" >/dev/null 2>&1
}

# The interface text is Japanese. Wine's interface fonts (Tahoma, or MS UI
# Gothic under a Japanese locale) are not there or have no Japanese glyphs,
# so their names are replaced by IPA Gothic (Debian fonts-ipafont-gothic).
# Wine keeps a font that is installed (Wine's own Tahoma, fonts-wine), so
# Tahoma is also linked to IPA Gothic for the glyphs it lacks.
quillomere_wine_japanese_font() {
  local reg
  reg=$(mktemp --suffix=.reg)
  cat >"$reg" <<'REG'
REGEDIT4

[HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]
"Tahoma"="IPAGothic"
"MS Shell Dlg"="IPAGothic"
"MS Shell Dlg 2"="IPAGothic"
"MS UI Gothic"="IPAGothic"
"MS Gothic"="IPAGothic"
"MS PGothic"="IPAPGothic"
REG
  quillomere_wine_reg_import "$reg"
  rm -f "$reg"
  wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' \
    /v Tahoma /t REG_MULTI_SZ /d 'ipag.ttf,IPAGothic' /f >/dev/null 2>&1
}
