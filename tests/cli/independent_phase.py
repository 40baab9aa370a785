#!/usr/bin/env python3
"""An independent computation of the phase, to hold the command to the bit.

Python's floats are IEEE doubles and its arithmetic is never fused, so the
same series, summed in the same order with the same constants, must give the
same bits as quillomere-phase wherever both use the same cosine (glibc's, on
Linux). Under Wine the command uses the Windows C library's cosine, which
rounds a few near-halfway values the other way: there the numbers may differ
in their last units, but the percent and the cursor file may not.

  independent_phase.py [--ulps N] [--count N] [--seed N] COMMAND...

Draws random instants, answers them in one batch with COMMAND --json --at -,
and compares every line with its own answer. --ulps 0 (the default) asks for
identical doubles. The next full and new Moon are held to their definition
on this series: after the instant, within a synodic month, the full Moon the
first second at or past 180 degrees after one below, the new Moon the
second at which the elongation falls (its wrap from 360 to 0).
"""
import argparse
import datetime
import json
import math
import random
import subprocess
import sys

SOLAR = [  # (scaled by -T, amplitude, rate, phase)
    (False, 1.9147, 35999.05, 267.52), (True, 0.0048, 35999.05, 267.52),
    (False, 0.02, 71998.1, 265.1), (False, 0.002, 32964, 158), (False, 0.0018, 19, 159),
    (False, 0.0018, 445267, 208), (False, 0.0015, 45038, 254), (False, 0.0013, 22519, 352),
    (False, 0.0007, 65929, 45), (False, 0.0007, 3035, 110), (False, 0.0007, 9038, 64),
    (False, 0.0006, 33718, 316), (False, 0.0005, 155, 118), (False, 0.0005, 2281, 221),
    (False, 0.0004, 29930, 48), (False, 0.0004, 31557, 161),
]
LUNAR = [
    (6.2888, 477198.868, 44.963), (1.274, 413335.35, 10.74), (0.6583, 890534.22, 145.7),
    (0.2136, 954397.74, 179.93), (0.1851, 35999.05, 87.53), (0.1144, 966404, 276.5),
    (0.0588, 63863.5, 124.2), (0.0571, 377336.3, 13.2), (0.0533, 1367733.1, 280.7),
    (0.0458, 854535.2, 148.2), (0.0409, 441199.8, 47.4), (0.0347, 445267.1, 27.9),
    (0.0304, 513197.9, 222.5), (0.0154, 75870, 41), (0.0125, 1443603, 52), (0.011, 489205, 142),
    (0.0107, 1303870, 246), (0.01, 1431597, 315), (0.0085, 826671, 111), (0.0079, 449334, 188),
    (0.0068, 926533, 323), (0.0052, 31932, 107), (0.005, 481266, 205), (0.004, 1331734, 283),
    (0.004, 1844932, 56), (0.004, 133, 29), (0.0038, 1781068, 21), (0.0037, 541062, 259),
    (0.0028, 1934, 145), (0.0027, 918399, 182), (0.0026, 1379739, 17), (0.0024, 99863, 122),
    (0.0023, 922466, 163), (0.0022, 818536, 151), (0.0021, 990397, 357), (0.0021, 71998, 85),
    (0.0021, 341337, 16), (0.0018, 401329, 274), (0.0016, 1856938, 152), (0.0012, 1267871, 249),
    (0.0011, 1920802, 186), (0.0009, 858602, 129), (0.0008, 1403732, 98), (0.0007, 790672, 114),
    (0.0007, 405201, 50), (0.0007, 485333, 186), (0.0007, 27864, 127), (0.0006, 111869, 38),
    (0.0006, 2258267, 156), (0.0005, 1908795, 90), (0.0005, 1745069, 24), (0.0005, 509131, 242),
    (0.0004, 39871, 223), (0.0004, 12006, 187), (0.0003, 958465, 340), (0.0003, 381404, 354),
    (0.0003, 349472, 337), (0.0003, 1808933, 58), (0.0003, 549197, 220), (0.0003, 4067, 70),
    (0.0003, 2322131, 191),
]
BANDS = [(0, 10, 1, 1), (10, 20, 2, 20), (20, 30, 3, 19), (30, 40, 4, 18), (40, 50, 5, 17),
         (50, 60, 6, 16), (60, 70, 7, 15), (70, 80, 8, 14), (80, 90, 9, 13), (90, 95, 10, 12),
         (95, 101, 11, 11)]


def cos_deg(x):
    return math.cos(x * 0.017453292519943)


def reduce360(x):
    t = x / 360
    t = (t - float(math.trunc(t))) + 1
    return (t - float(math.trunc(t))) * 360


def phase(year, month, day, hour, minute, second):
    delta_t = float(year) - 1934.0 if year > 1934 else 0.0
    y, m = float(year), float(month)
    if m <= 2:
        y, m = y - 1, m + 12
    a = float(math.floor(y / 100))
    b = (2 - a) + float(math.floor(a / 4))
    jd0 = 1720994.5 + float(math.floor(30.6001 * (m + 1))) + b + float(math.floor(365.25 * y)) + day
    t = (jd0 - 2451545.0) / 36525.0 + \
        ((((second + delta_t) / 60 + minute) / 60 + hour) - 9.0) / 24 / 36525.0
    sun = 280.4659 + 36000.7695 * t
    for minus_t, amp, rate, ph in SOLAR:
        c = cos_deg(rate * t + ph)
        sun = sun - (amp * t) * c if minus_t else sun + amp * c
    sun = reduce360(sun)
    moon = 218.316 + 481267.8809 * t
    for amp, rate, ph in LUNAR:
        moon = moon + amp * cos_deg(rate * t + ph)
    moon = reduce360(moon)
    d = moon - sun
    elongation = d if d > 0 else (moon + 360) - sun
    illumination = (1 - cos_deg(elongation)) / 2
    percent = math.floor(100 * illumination)
    waxing = elongation < 180
    name = ""
    for lower, upper, wax, wane in BANDS:
        if lower <= percent < upper:
            name = "moon%d.cur" % (wax if waxing else wane)
    return {"julianDay0": jd0, "centuries": t, "sunLongitude": sun, "moonLongitude": moon,
            "elongation": elongation, "illumination": illumination, "percent": percent,
            "waxing": waxing, "cursorFile": name}


UTC_PLUS_9 = datetime.timedelta(hours=9)
SECOND = datetime.timedelta(seconds=1)
SYNODIC_MONTH_MAX = datetime.timedelta(days=29.9)
NEAR = datetime.timedelta(minutes=4)


def elongation_at(utc):
    t = utc + UTC_PLUS_9
    return phase(t.year, t.month, t.day, t.hour, t.minute, t.second)["elongation"]


def event_faults(instant, got):
    """What is wrong with the two event fields, as a list of words."""
    program = datetime.datetime(*instant)
    faults = []
    # The events come from a theory of their own, with aberration and another
    # Delta T; the series turns within minutes of them (4 minutes either side
    # hold it from 1900 to 2100), which a wrong month, lunation or time scale
    # would not.
    for key, is_event in (("nextFullMoon", lambda e0, e1: e0 < 180 <= e1),
                          ("nextNewMoon", lambda e0, e1: e0 > 300 and e1 < 60)):
        event = datetime.datetime.strptime(got.get(key) or "", "%Y-%m-%dT%H:%M:%SZ") \
            if isinstance(got.get(key), str) and got[key].endswith("Z") else None
        if event is None:
            faults.append(key + " missing")
            continue
        after = event - (program - UTC_PLUS_9)
        if not SECOND <= after <= SYNODIC_MONTH_MAX:
            faults.append(key + " not in the month after the instant")
        elif not is_event(elongation_at(event - NEAR), elongation_at(event + NEAR)):
            faults.append(key + " not at the event")
    return faults


def ulps_apart(a, b):
    if a == b:
        return 0
    return abs(a - b) / math.ulp(max(abs(a), abs(b)))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--ulps", type=float, default=0)
    parser.add_argument("--count", type=int, default=5000)
    parser.add_argument("--seed", type=int, default=20001)
    parser.add_argument("--suffix", default="+09:00", help="written after each instant")
    parser.add_argument("command", nargs=argparse.REMAINDER)
    args = parser.parse_args()

    rng = random.Random(args.seed)
    instants = []
    for _ in range(args.count):
        year = rng.randint(1900, 2100)
        month = rng.randint(1, 12)
        days = [31, 29 if (year % 4 == 0 and year % 100 != 0) or year % 400 == 0 else 28,
                31, 30, 31, 30, 31, 31, 30, 31, 30, 31][month - 1]
        instants.append((year, month, rng.randint(1, days), rng.randint(0, 23),
                         rng.randint(0, 59), rng.randint(0, 59)))
    text = "".join("%04d-%02d-%02dT%02d:%02d:%02d%s\n" % (i + (args.suffix,)) for i in instants)
    run = subprocess.run(args.command + ["--json", "--at", "-"], input=text.encode(),
                         stdout=subprocess.PIPE, check=True)
    lines = [l for l in run.stdout.decode().replace("\r", "").split("\n") if l]
    if len(lines) != len(instants):
        sys.exit("independent_phase: %d answers for %d instants" % (len(lines), len(instants)))

    exact_keys = ("percent", "waxing", "cursorFile")
    differing = 0
    worst = 0.0
    failures = []
    for instant, line in zip(instants, lines):
        got = json.loads(line)
        want = phase(*instant)
        apart = max(ulps_apart(got[k], v) for k, v in want.items() if k not in exact_keys)
        differing += apart > 0
        worst = max(worst, apart)
        wrong = [k for k in exact_keys if got[k] != want[k]] + event_faults(instant, got)
        if apart > args.ulps or wrong:
            failures.append("%s: %s, %g units apart\n  got  %s\n  want %s" %
                            ("%04d-%02d-%02dT%02d:%02d:%02d" % instant, ",".join(wrong) or "numbers",
                             apart, line, json.dumps(want)))
    print("independent_phase: %d instants, %d with a number apart (at most %g units in the last place)" %
          (len(instants), differing, worst))
    for f in failures[:10]:
        print("FAIL " + f)
    sys.exit(1 if failures else 0)


main()
