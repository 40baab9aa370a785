#!/usr/bin/env bash
# The cases hand `bash -c` scripts that read their own "$1": in single quotes on purpose.
# shellcheck disable=SC2016
# Drives the real quillomere-phase: output, exit status and messages.
# Usage: quillomere_phase_test.sh COMMAND... (the command may be "wine-run.sh x.exe")
set -uo pipefail

cmd=("$@")
failures=0

# Windows builds write CR LF; compare lines without the CR.
run() { "${cmd[@]}" "$@" 2>"$err_file" | tr -d '\r'; return "${PIPESTATUS[0]}"; }
err_file=$(mktemp)
trap 'rm -f "$err_file"' EXIT

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

expect_status() {  # expected-status description -- args...
  local want=$1 what=$2; shift 3
  local out status
  out=$(run "$@"); status=$?
  [ "$status" = "$want" ] || fail "$what: status $status, want $want (stderr: $(tr -d '\r' <"$err_file"))"
  printf '%s' "$out"
}

# The reference instant: every key, in order, with the published values.
json=$(expect_status 0 "reference instant" -- --json --at 2000-01-01T00:00:00+09:00)
want='{"instant":"2000-01-01T00:00:00","utc":"1999-12-31T15:00:00Z","julianDay0":2451544.5,"centuries":-2.3935280249448628e-05,"sunLongitude":279.48618726605014,"moonLongitude":212.74085852042094,"elongation":293.25467125437081,"illumination":0.30259061850575597,"percent":30,"waxing":false,"hemisphere":"north","cursorFile":"moon18.cur","nextFullMoon":"2000-01-21T04:40:27Z","nextNewMoon":"2000-01-06T18:13:39Z"}'
[ "$json" = "$want" ] || fail "reference JSON: got $json"

text=$(TZ=America/Los_Angeles expect_status 0 "readable output" -- --at 1999-10-23T20:00:00)
for line in "Instant:      1999-10-23T20:00:00-07:00 (1999-10-24T03:00:00Z)" \
            "Clock read:   1999-10-24T12:00:00 (UTC+9, the clock the computation takes)" \
            "Illumination: 99.1883 % (shown as 99 %)" "Phase:        waxing" "Elongation:   169.662 deg" \
            "Cursor file:  moon11.cur" \
            "Next full Moon: 1999-10-24T14:02:24-07:00" "Next new Moon:  1999-11-07T19:53:02-08:00"; do
  grep -qxF "$line" <<<"$text" || fail "readable output lacks '$line': $text"
done
# Where the hemisphere came from is the system's (hemisphere_test.sh on Linux).
grep -qx 'Hemisphere:   north (.*)' <<<"$text" || fail "readable output lacks the hemisphere: $text"

# The next full and new Moon, strictly after the instant: in JSON in UTC, in
# the text report in the machine's local time at each event (daylight saving
# begins in Los Angeles between the instant of 2024-03-01 and its full Moon;
# its new Moon comes an hour before the change; in 2006 daylight saving began
# on 2 April, not in March as today, which the Windows command takes from
# the zone's history of that year). Past 9999 there is none to
# show. Columns: instant, nextFullMoon, nextNewMoon (JSON), then the two
# local times under TZ=America/Los_Angeles.
while read -r at full new fullLocal newLocal; do
  got=$(TZ=UTC expect_status 0 "events at $at" -- --json --at "$at")
  grep -qF ",\"nextFullMoon\":$full,\"nextNewMoon\":$new}" <<<"$got" || fail "events at $at: got $got"
  [ "$fullLocal" = - ] && continue
  text=$(TZ=America/Los_Angeles expect_status 0 "local events at $at" -- --at "$at")
  for line in "Next full Moon: $fullLocal" "Next new Moon:  $newLocal"; do
    grep -qxF "$line" <<<"$text" || fail "events at $at: no '$line' in: $text"
  done
done <<'EOF_EVENTS'
2026-12-20T00:00:00Z "2026-12-24T01:28:15Z" "2027-01-07T20:24:24Z" 2026-12-23T17:28:15-08:00 2027-01-07T12:24:24-08:00
2026-12-24T01:28:14Z "2026-12-24T01:28:15Z" "2027-01-07T20:24:24Z" 2026-12-23T17:28:15-08:00 2027-01-07T12:24:24-08:00
2026-12-24T01:28:15Z "2027-01-22T12:17:24Z" "2027-01-07T20:24:24Z" 2027-01-22T04:17:24-08:00 2027-01-07T12:24:24-08:00
2024-01-11T11:57:24Z "2024-01-25T17:54:01Z" "2024-01-11T11:57:25Z" 2024-01-25T09:54:01-08:00 2024-01-11T03:57:25-08:00
2024-01-11T11:57:25Z "2024-01-25T17:54:01Z" "2024-02-09T22:59:11Z" 2024-01-25T09:54:01-08:00 2024-02-09T14:59:11-08:00
2024-03-01T00:00:00Z "2024-03-25T07:00:20Z" "2024-03-10T09:00:27Z" 2024-03-25T00:00:20-07:00 2024-03-10T01:00:27-08:00
2006-03-20T00:00:00Z "2006-04-13T16:40:08Z" "2006-03-29T10:15:16Z" 2006-04-13T09:40:08-07:00 2006-03-29T02:15:16-08:00
1582-12-31T15:00:00Z "1583-01-08T06:08:52Z" "1583-01-23T20:20:42Z" - -
9999-12-31T14:59:59Z null null - -
EOF_EVENTS
text=$(TZ=America/Los_Angeles expect_status 0 "no events to show" -- --at 9999-12-31T14:59:59Z)
grep -qxF "Next full Moon: none before the year 10000" <<<"$text" || fail "events past 9999: $text"

expect_status 0 "now" -- --json >/dev/null
grep -q '"cursorFile":"moon[0-9]*\.cur"' <<<"$(run --json)" || fail "now: no cursor file"

version=$(expect_status 0 "version" -- --version)
[ "$version" = "Quillomere Version 0.13" ] || fail "version: got '$version'"
expect_status 0 "help" -- --help | grep -q -- "--at -" || fail "help does not mention batch mode"

# One instant in three forms, and the zone's own hours: under
# TZ=America/Los_Angeles the same UTC+9 reading and the same file.
export TZ=America/Los_Angeles
fields() { sed -n 's/.*"instant":"\([^"]*\)","utc":"\([^"]*\)".*"cursorFile":"\([^"]*\)".*/\1 \2 \3/p'; }
for form in 2000-03-01T09:00:00+09:00 2000-03-01T00:00:00Z 2000-02-29T16:00:00; do
  got=$(expect_status 0 "form $form" -- --json --at "$form" | fields)
  [ "$got" = "2000-03-01T09:00:00 2000-03-01T00:00:00Z moon19.cur" ] || fail "form $form: got '$got'"
done
# 01:30 comes twice on 2021-11-07: its first occurrence, on daylight time.
got=$(expect_status 0 "repeated hour" -- --json --at 2021-11-07T01:30:00 | fields)
[ "${got#* }" = "2021-11-07T08:30:00Z moon1.cur" ] || fail "repeated hour: got '$got'"
# The southern column: the mirror image.
got=$(expect_status 0 "south" -- --json --hemisphere south --at 2000-03-01T00:00:00Z)
grep -q '"hemisphere":"south","cursorFile":"moon3.cur"' <<<"$got" || fail "south: got $got"
got=$(expect_status 0 "north" -- --json --hemisphere=north --at 2000-03-01T00:00:00Z)
grep -q '"hemisphere":"north","cursorFile":"moon19.cur"' <<<"$got" || fail "north: got $got"

# Bad instants: status 2, one line on stderr quoting the text.
for bad in "2000-13-01T00:00:00" "2001-02-29T00:00:00" "2000-02-30T00:00:00" "2000-01-01T24:00:00" \
           "1582-10-15T00:00:00" "2000-01-01T00:00:00junk" "yesterday" "2021-03-14T02:30:00" \
           "2000-01-01T00:00:00+25:00" "2000-01-01T00:00:00+0900" "2000-01-01T00:00:00z" \
           "9999-12-31T20:00:00Z" "1582-12-31T14:00:00Z"; do
  out=$(expect_status 2 "bad instant $bad" -- --at "$bad")
  [ -z "$out" ] || fail "bad instant $bad printed to stdout: $out"
  msg=$(tr -d '\r' <"$err_file")
  [ "$(wc -l <<<"$msg")" = 1 ] || fail "bad instant $bad: not one line: $msg"
  grep -qF "\"$bad\"" <<<"$msg" || fail "bad instant $bad: message does not quote it: $msg"
done
run --at 2021-03-14T02:30:00 >/dev/null; grep -q "clocks skip it" "$err_file" || fail "skipped hour: $(cat "$err_file")"
expect_status 2 "unknown option" -- --frobnicate >/dev/null
expect_status 2 "--at without value" -- --at >/dev/null
expect_status 2 "--hemisphere without value" -- --hemisphere >/dev/null
out=$(expect_status 2 "bad hemisphere" -- --hemisphere east --at 2000-01-01T00:00:00Z)
[ -z "$out" ] || fail "bad hemisphere printed to stdout: $out"
grep -qF '"east"' "$err_file" || fail "bad hemisphere: message does not quote it: $(cat "$err_file")"

# Hostile input: the message quotes it escaped and cut, in one line, and
# names the real fault. Columns: the instant as printf writes it, what the
# message must hold (a fixed string), and "linux" where only the Linux
# command sees the bytes: Windows hands a program its arguments in the code
# page, where bytes that are not UTF-8, and characters the code page lacks,
# arrive as "?" already.
windows=false
[[ "${cmd[*]}" == *.exe* ]] && windows=true
while IFS='|' read -r raw want only; do
  # shellcheck disable=SC2059 # the table's escapes are for printf
  bad=$(printf "$raw")
  expect_status 2 "hostile $raw" -- --at "$bad" >/dev/null
  msg=$(tr -d '\r' <"$err_file")
  [ "$(wc -l <<<"$msg")" = 1 ] || fail "hostile $raw: not one line: $msg"
  if [ "$only" != linux ] || ! $windows; then
    grep -qF -- "$want" <<<"$msg" || fail "hostile $raw: no '$want' in: $msg"
  fi
  LC_ALL=C grep -q $'[\x01-\x08\x0b-\x1f\x7f]' <<<"$msg" && fail "hostile $raw: a control character reached stderr"
  iconv -f UTF-8 -t UTF-8 <<<"$msg" >/dev/null 2>&1 || fail "hostile $raw: the message is not UTF-8"
done <<'EOF_HOSTILE'
2000-01-01T00:00:00\033[2J\033]0;owned\007|"2000-01-01T00:00:00\x1b[2J\x1b]0;owned\x07": unexpected text
\033[31m2000-01-01T00:00:00|"\x1b[31m2000-01-01T00:00:00": expected YYYY
2000-01-01T00:00:00\377\376|"2000-01-01T00:00:00\xff\xfe": unexpected text|linux
2000-01-01T00:00:00\302\233|\u009b|linux
2000-01-01T00:00:00+09:60|minute 60 of the offset +09:60
2000-01-01T00:00:00+19:00|offset +19:00 is not between -18:00 and +18:00
2000-01-01T00:00:00+09:00\033|offset "+09:00\x1b" is not Z
EOF_HOSTILE

# A line of 4000 characters (under the longest line read): the message
# quotes 80 of them.
{ head -c 4000 /dev/zero | tr '\0' 7; echo; } | "${cmd[@]}" --at - >/dev/null 2>"$err_file"
msg=$(tr -d '\r' <"$err_file")
[ "${#msg}" -lt 300 ] || fail "a 4000-byte line gave a message of ${#msg} characters"
grep -qF "\"$(printf '7%.0s' {1..80})…\"" <<<"$msg" || fail "4000-byte line: not cut at 80 with …: ${msg:0:200}"

# Lines past 4096 bytes are not read, whatever their length, and the lines
# after them still are: one line each on stderr, status 2, as for a bad
# instant. The 1 GB line is fed from a pipe and must not be kept: the
# program's peak memory stays far below it (a generous bound, the sanitizers'
# own included; the line kept would need more than 1 GB).
long_line_case() {  # bytes description
  local bytes=$1 what=$2 out status
  out=$( { head -c "$bytes" /dev/zero | tr '\0' 7; printf '\n2000-01-01T00:00:00Z\n'; head -c 5000 /dev/zero | tr '\0' 8; } \
         | { "${time_cmd[@]}" "${cmd[@]}" --json --at - 2>"$err_file"; echo "status=$?"; } | tr -d '\r')
  grep -qx 'status=2' <<<"$out" || fail "$what: status not 2: ${out:0:200}"
  [ "$(grep -c '"utc":"2000-01-01T00:00:00Z"' <<<"$out")" = 1 ] || fail "$what: the line after it is not answered: ${out:0:300}"
  local err
  err=$(tr -d '\r' <"$err_file")
  [ "$(grep -c . <<<"$err")" = 2 ] || fail "$what: want two lines on stderr: ${err:0:400}"
  grep -qx 'quillomere-phase: line 1: longer than 4096 bytes, not read' <<<"$err" \
    || fail "$what: line 1 not reported: ${err:0:400}"
  grep -qx 'quillomere-phase: line 3: longer than 4096 bytes, not read' <<<"$err" \
    || fail "$what: the last line, without a newline, not reported: ${err:0:400}"
}
time_cmd=()
long_line_case 4097 "a line of 4097 bytes"
long_line_case 10000000 "a line of 10 MB"
if [ "${#cmd[@]}" = 1 ]; then  # the native program (under Wine, Wine's memory would be measured)
  rss_file=$(mktemp)
  time_cmd=(/usr/bin/time -f %M -o "$rss_file")
  long_line_case $((1 << 30)) "a line of 1 GB"
  peak_kib=$(tail -n 1 "$rss_file")
  [ "$peak_kib" -lt 262144 ] || fail "a line of 1 GB: peak memory $peak_kib KiB, want far under 1 GB"
  rm -f "$rss_file"
  time_cmd=()
fi

# Output that cannot be written, or input that cannot be read, is status 1
# with one line on stderr; nothing is said to be answered. (Native only:
# /dev/full and a folder as standard input are the system's.)
if [ "${#cmd[@]}" = 1 ]; then
  folder=$(mktemp -d)
  io_case() {  # status message description -- shell redirections and args, run by bash -c
    local want=$1 message=$2 what=$3; shift 4
    local status
    bash -c "$1" _ "${cmd[0]}" 2>"$err_file"; status=$?
    [ "$status" = "$want" ] || fail "$what: status $status, want $want (stderr: $(cat "$err_file"))"
    [ "$(grep -c . <"$err_file")" = 1 ] || fail "$what: want one line on stderr: $(cat "$err_file")"
    grep -qx "quillomere-phase: $message" <"$err_file" || fail "$what: stderr: $(cat "$err_file")"
  }
  full='cannot write to standard output: No space left on device'
  closed='cannot write to standard output: Bad file descriptor'
  io_case 1 "$full" "--at to /dev/full" -- '"$1" --at 2000-01-01T00:00:00Z >/dev/full'
  io_case 1 "$full" "--json --at to /dev/full" -- '"$1" --json --at 2000-01-01T00:00:00Z >/dev/full'
  io_case 1 "$full" "now, to /dev/full" -- '"$1" >/dev/full'
  io_case 1 "$full" "--help to /dev/full" -- '"$1" --help >/dev/full'
  io_case 1 "$full" "--version to /dev/full" -- '"$1" --version >/dev/full'
  # The writers of the input may find the pipe closed when the program has
  # stopped reading: what they say of it is theirs.
  io_case 1 "$full" "a batch to /dev/full" -- \
    '{ printf "2000-01-01T00:00:00Z\n%.0s" {1..3}; } 2>/dev/null | "$1" --at - >/dev/full'
  # More answers than one block, so that the failure comes before the end.
  io_case 1 "$full" "a long batch to /dev/full" -- \
    '{ for i in $(seq 20000); do echo 2000-01-01T00:00:00Z; done; } 2>/dev/null | "$1" --json --at - >/dev/full'
  io_case 1 "$closed" "--at, standard output closed" -- '"$1" --at 2000-01-01T00:00:00Z >&-'
  io_case 1 "$closed" "a batch, standard output closed" -- \
    '{ echo 2000-01-01T00:00:00Z; } 2>/dev/null | "$1" --at - >&-'
  io_case 1 "cannot read standard input: Is a directory" "a folder as standard input" -- \
    '"$1" --at - <"'"$folder"'" >/dev/null'
  io_case 1 "cannot read standard input: Bad file descriptor" "standard input closed" -- '"$1" --at - <&- >/dev/null'
  rmdir "$folder"
fi

# Lines of blanks are skipped like empty ones.
got=$(printf '2000-01-01T00:00:00Z\n   \n\t \r\n\n2000-03-01T00:00:00Z\n' | run --json --at -); status=$?
[ "$status" = 0 ] || fail "blank lines: status $status ($(tr -d '\r' <"$err_file"))"
[ "$(grep -c '"cursorFile"' <<<"$got")" = 2 ] || fail "blank lines: want 2 answers: $got"
[ -s "$err_file" ] && fail "blank lines: stderr says $(cat "$err_file")"

# Batch: every good line answered in order, each bad one named by its line.
batch=$(printf '2000-01-01T00:00:00Z\n2000-13-01T00:00:00\r\n2000-03-01T09:00:00+09:00\r\n2021-03-14T02:30:00\n' \
        | { "${cmd[@]}" --json --at - 2>"$err_file"; echo "status=$?"; } | tr -d '\r')
[ "$(grep -c '"cursorFile"' <<<"$batch")" = 2 ] || fail "batch: want 2 answers: $batch"
grep -q '"instant":"2000-03-01T09:00:00".*"percent":24,"waxing":false,"hemisphere":"north","cursorFile":"moon19.cur","nextFullMoon":"2000-03-20T04:44:22Z","nextNewMoon":"2000-03-06T05:16:43Z"}' <<<"$batch" \
  || fail "batch: third line wrong: $batch"
grep -qx 'status=2' <<<"$batch" || fail "batch: status not 2: $batch"
grep -q '^quillomere-phase: line 2: invalid instant "2000-13-01T00:00:00"' <"$err_file" \
  || fail "batch: line 2 not reported: $(cat "$err_file")"
grep -q '^quillomere-phase: line 4: invalid instant "2021-03-14T02:30:00": .*skip' <"$err_file" \
  || fail "batch: line 4 not reported: $(cat "$err_file")"

if [ "$failures" -gt 0 ]; then echo "$failures failure(s)"; exit 1; fi
echo "quillomere-phase: all checks passed"
