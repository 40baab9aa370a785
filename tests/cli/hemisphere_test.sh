#!/usr/bin/env bash
# The Linux command's hemisphere from the environment: the place of the time
# zone first, then the region of LC_ALL, LC_TIME or LANG, then north; and
# --hemisphere over all of them. The text report says which it took. Then
# what it says of a TZ it cannot use.
# Usage: hemisphere_test.sh QUILLOMERE_PHASE
set -uo pipefail

cmd=$1
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Columns: environment (comma-separated; "-" for none), arguments, the
# Hemisphere line.
while IFS='|' read -r vars args want; do
  read -ra assignments <<<"${vars//,/ }"
  [ "$vars" = - ] && assignments=()
  # shellcheck disable=SC2086
  got=$(env -u LC_ALL -u LC_TIME -u LC_MESSAGES -u LANG -u LANGUAGE -u TZ "${assignments[@]}" \
        "$cmd" --at 2024-01-01T00:00:00Z $args 2>&1 | grep '^Hemisphere:')
  [ "$got" = "$want" ] || fail "$vars $args: got '$got', want '$want'"
done <<'EOF_CASES'
TZ=Australia/Sydney,LANG=en_US.UTF-8||Hemisphere:   south (time zone Australia/Sydney)
TZ=:Pacific/Auckland||Hemisphere:   south (time zone Pacific/Auckland)
TZ=/usr/share/zoneinfo/America/Manaus||Hemisphere:   south (time zone America/Manaus)
TZ=:/usr/share/zoneinfo/Brazil/../America/Manaus||Hemisphere:   south (time zone America/Manaus)
TZ=America/Boa_Vista,LANG=pt_BR.UTF-8||Hemisphere:   north (time zone America/Boa_Vista)
TZ=Africa/Nairobi||Hemisphere:   south (time zone Africa/Nairobi)
TZ=Africa/Kampala,LC_ALL=en_AU.UTF-8||Hemisphere:   north (time zone Africa/Kampala)
TZ=US/Eastern,LC_TIME=en_AU.UTF-8||Hemisphere:   north (time zone US/Eastern)
TZ=Brazil/East||Hemisphere:   south (time zone Brazil/East)
TZ=UTC,LC_TIME=en_AU.UTF-8,LANG=en_US.UTF-8||Hemisphere:   south (locale en_AU.UTF-8)
TZ=UTC,LC_ALL=en_US.UTF-8,LC_TIME=en_AU.UTF-8||Hemisphere:   north (locale en_US.UTF-8)
TZ=Etc/GMT+3,LANG=pt_BR.UTF-8||Hemisphere:   south (locale pt_BR.UTF-8)
TZ=<-03>3,LANG=es_AR.UTF-8||Hemisphere:   south (locale es_AR.UTF-8)
TZ=UTC,LC_MESSAGES=en_AU.UTF-8||Hemisphere:   north (time zone UTC without a place, no locale with a region)
TZ=UTC,LANG=C.UTF-8||Hemisphere:   north (time zone UTC without a place, no locale with a region)
TZ=Australia/Sydney|--hemisphere north|Hemisphere:   north (--hemisphere)
TZ=Europe/Berlin|--hemisphere south|Hemisphere:   south (--hemisphere)
EOF_CASES

# The zone itself: a TZ that names no zone is said once, even for many
# lines, and read as UTC as glibc reads it; a rule string or a real zone is
# not complained about; an offset with seconds is shown with them.
err=$(mktemp)
trap 'rm -f "$err"' EXIT
out=$(printf '2000-01-01T00:00:00\n2000-06-01T00:00:00\n' | TZ=Europe/Berln "$cmd" --at - 2>"$err")
[ "$(grep -c 'TZ names no time zone this system has ("Europe/Berln")' "$err")" = 1 ] ||
  fail "unknown TZ: not said once: $(cat "$err")"
grep -qxF "Instant:      2000-06-01T00:00:00Z (2000-06-01T00:00:00Z)" <<<"$out" || fail "unknown TZ: not UTC: $out"
for tz in JST-9 "<+03>-3" Asia/Tokyo :Asia/Tokyo /usr/share/zoneinfo/Asia/Tokyo ""; do
  TZ=$tz "$cmd" --at 2000-01-01T00:00:00 >/dev/null 2>"$err"
  [ -s "$err" ] && fail "TZ=$tz: $(cat "$err")"
done
for tz in JST Nowhere/Atlantis /nonexistent/zone; do
  TZ=$tz "$cmd" --at 2000-01-01T00:00:00 >/dev/null 2>"$err"
  grep -q "TZ names no time zone" "$err" || fail "TZ=$tz: not said"
done
out=$(TZ=Africa/Monrovia "$cmd" --at 1971-01-01T12:00:00)
grep -qxF "Instant:      1971-01-01T12:00:00-00:44:30 (1971-01-01T12:44:30Z)" <<<"$out" ||
  fail "Monrovia 1971: $out"

[ "$failures" = 0 ] && echo "hemisphere: all passed"
[ "$failures" = 0 ]
