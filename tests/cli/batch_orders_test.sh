#!/usr/bin/env bash
# The real quillomere-phase in batch mode: lines in any order, and more lines
# than one block of input holds, get exactly the answers each line gets alone.
# Usage: batch_orders_test.sh COMMAND... (the command may be "wine-run.sh x.exe")
set -uo pipefail

cmd=("$@")
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export TZ=America/Los_Angeles  # daylight saving begins between the new and the full Moon of March 2024

# Around the events of early 2024 (a second before, at, after), in all three
# forms, and far off on both sides of the range.
cat >"$tmp/instants" <<'EOF_INSTANTS'
2024-01-11T11:57:52Z
2024-01-11T11:57:53Z
2024-01-11T20:57:54+09:00
2024-01-25T17:54:35Z
2024-01-25T09:54:36
2024-01-25T17:54:37Z
2024-02-09T22:59:38Z
2024-03-10T01:00:55
2024-03-10T09:00:56Z
2024-03-10T03:30:00
2024-03-25T07:01:00Z
2024-03-25T07:01:01Z
2024-03-24T19:31:02-11:30
2024-04-01T00:00:00Z
1583-01-08T06:07:46Z
9999-12-31T14:59:59Z
EOF_INSTANTS

# Each line alone, as the reference.
for mode in json text; do
  flags=(); [ "$mode" = json ] && flags=(--json)
  while read -r at; do
    "${cmd[@]}" "${flags[@]}" --at "$at" | tr -d '\r' >"$tmp/one"
    [ "${PIPESTATUS[0]}" = 0 ] || fail "$mode: --at $at failed"
    # One answer per file, named by the line.
    cp "$tmp/one" "$tmp/alone.$mode.$(tr ':+' '__' <<<"$at")"
  done <"$tmp/instants"
done

# The orders: sorted, reversed, shuffled (a fixed permutation), forwards then
# back three months and forwards again, and every line twice in a row.
sort "$tmp/instants" >"$tmp/order.sorted"
tac "$tmp/instants" >"$tmp/order.reversed"
awk '{ line[NR] = $0 } END { for (i = 1; i <= NR; i++) print line[(i * 7) % NR + 1] }' "$tmp/instants" >"$tmp/order.shuffled"
{ sed -n '1,13p' "$tmp/instants"; sed -n '2,16p' "$tmp/instants"; } >"$tmp/order.jump-back"
awk '{ print; print }' "$tmp/instants" >"$tmp/order.twice"

for order in "$tmp"/order.*; do
  name=${order##*order.}
  for mode in json text; do
    flags=(); [ "$mode" = json ] && flags=(--json)
    "${cmd[@]}" "${flags[@]}" --at - <"$order" | tr -d '\r' >"$tmp/batch"
    [ "${PIPESTATUS[0]}" = 0 ] || fail "$name, $mode: status not 0"
    want=$tmp/want; : >"$want"
    first=1
    while read -r at; do
      [ "$mode" = text ] && [ "$first" = 0 ] && echo >>"$want"
      cat "$tmp/alone.$mode.$(tr ':+' '__' <<<"$at")" >>"$want"
      first=0
    done <"$order"
    cmp -s "$want" "$tmp/batch" || fail "$name, $mode: the batch differs from one line at a time: $(diff "$want" "$tmp/batch" | head -5)"
  done
done

# More than a block of input (1 MiB): an instant every 10 minutes for a
# year and a half, with CR LF endings; a sample of lines across the whole
# run, and the lines at the block boundary (22 bytes a line), answered alone.
python3 - >"$tmp/big" <<'EOF_PY'
import datetime, sys
start = datetime.datetime(2024, 1, 1, tzinfo=datetime.timezone.utc)
for i in range(80000):
    t = start + datetime.timedelta(minutes=10 * i)
    sys.stdout.write(t.strftime("%Y-%m-%dT%H:%M:%SZ") + "\r\n")
EOF_PY
[ "$(wc -c <"$tmp/big")" -gt 1048576 ] || fail "big input is not over one block"
"${cmd[@]}" --json --at - <"$tmp/big" | tr -d '\r' >"$tmp/big.out"
[ "${PIPESTATUS[0]}" = 0 ] || fail "big input: status not 0"
[ "$(wc -l <"$tmp/big.out")" = 80000 ] || fail "big input: $(wc -l <"$tmp/big.out") answers, want 80000"
for n in 1 2 4999 47662 47663 47664 50000 65536 79999 80000; do
  at=$(sed -n "${n}p" "$tmp/big" | tr -d '\r')
  alone=$("${cmd[@]}" --json --at "$at" | tr -d '\r')
  [ "$(sed -n "${n}p" "$tmp/big.out")" = "$alone" ] || fail "big input, line $n ($at) differs from it alone"
done

if [ "$failures" -gt 0 ]; then echo "$failures failure(s)"; exit 1; fi
echo "quillomere-phase batch: all checks passed"
