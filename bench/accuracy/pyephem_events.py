#!/usr/bin/python3
"""The program's full and new Moons against PyEphem's (Debian's python3-ephem,
an independent lunar and solar theory), on the clock as the tips show them.

PyEphem's own phase search stops within half a second; here its function is
solved to a millisecond. Each of its events is asked of `quillomere-phase
--json --at -` from a day before; the program's second (the first at or
after the event) is compared with PyEphem's instant on UTC.

PyEphem's instants are UT by its own ΔT, which runs ahead of the measured
one after its table ends (73.4 s in 2025, against 69.2 s): from 1960 its
instant is taken back to dynamical time by that ΔT and then to UTC by
ERFA's table of leap seconds, so that only the theories and the program's
ΔT are measured; before 1960, where UTC was not yet kept, its UT stands.

Usage: pyephem_events.py QUILLOMERE_PHASE [FROM_YEAR TO_YEAR]   (default 1950 2025)
Prints the count, the median, 95th percentile and worst error in seconds
(program minus PyEphem, the program's second less half a second) and the
share of events whose minute, rounded as the tips round it, is PyEphem's.
Exit status 1 when an event is more than 5 s off or fewer than 97 % give
the same minute.
"""

import json
import math
import subprocess
import sys

import erfa
import ephem
from ephem import _libastro

DUBLIN_TO_UNIX_DAYS = 25567.5  # ephem.Date(0) is 1899-12-31T12:00Z


def events(from_year, to_year):
    sun, moon = ephem.Sun(), ephem.Moon()

    def solve(start, target):
        anti = target + math.pi

        def f(d):
            sun.compute(d)
            moon.compute(d)
            s = _libastro.eq_ecl(d, sun.g_ra, sun.g_dec)[0]
            m = _libastro.eq_ecl(d, moon.g_ra, moon.g_dec)[0]
            return (m - s - anti) % (2 * math.pi) - math.pi
        return ephem.newton(f, start, start + 1 / 86400, precision=1e-3 / 86400)

    d = ephem.Date('%d/1/1' % from_year)
    end = ephem.Date('%d/1/1' % (to_year + 1))
    while True:
        n, fu = ephem.next_new_moon(d), ephem.next_full_moon(d)
        kind, start, target = ('new', n, 0.0) if n < fu else ('full', fu, math.pi)
        e = solve(start, target)
        if e >= end:
            return
        yield kind, utc_seconds(e)
        d = ephem.Date(e + 1)


def utc_seconds(date):
    """PyEphem's UT instant on UTC, seconds since 1970."""
    ut = (float(date) - DUBLIN_TO_UNIX_DAYS) * 86400
    year, month, day, hour, minute, second = ephem.Date(date).tuple()
    if year < 1960:
        return ut
    tai_minus_utc = erfa.dat(year, month, day, (hour * 3600 + minute * 60 + second) / 86400)
    return ut + ephem.delta_t(date) - (tai_minus_utc + 32.184)


def unix_seconds(text):
    import datetime
    return datetime.datetime.strptime(text, '%Y-%m-%dT%H:%M:%SZ').replace(
        tzinfo=datetime.timezone.utc).timestamp()


def main():
    program = sys.argv[1]
    from_year, to_year = (int(sys.argv[2]), int(sys.argv[3])) if len(sys.argv) > 3 else (1950, 2025)
    import datetime
    reference = list(events(from_year, to_year))
    lines = ''.join(datetime.datetime.fromtimestamp(math.floor(t) - 86400, datetime.timezone.utc)
                    .strftime('%Y-%m-%dT%H:%M:%SZ\n') for _, t in reference)
    out = subprocess.run([program, '--json', '--hemisphere', 'north', '--at', '-'], input=lines,
                         capture_output=True, text=True, check=True).stdout.splitlines()
    errors = []
    same = 0
    for (kind, t), line in zip(reference, out):
        answer = json.loads(line)
        mine = unix_seconds(answer['nextFullMoon' if kind == 'full' else 'nextNewMoon'])
        errors.append(mine - 0.5 - t)
        same += math.floor(mine / 60 + 0.5) == math.floor(t / 60 + 0.5)
    a = sorted(abs(e) for e in errors)
    print('%d-%d: %d events, program minus PyEphem on the clock: median %.1f s, 95th percentile %.1f s, '
          'worst %.1f s; same minute %.1f %%' % (from_year, to_year, len(a), a[len(a) // 2],
                                                a[int(len(a) * 0.95)], a[-1], 100.0 * same / len(a)))
    return 0 if a and a[-1] <= 5.0 and same >= 0.97 * len(a) else 1


if __name__ == '__main__':
    sys.exit(main())
