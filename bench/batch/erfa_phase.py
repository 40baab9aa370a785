#!/usr/bin/python3
"""The Moon's phase for many instants with ERFA, vectorised: the yardstick
that `quillomere-phase --json --at -` is measured against.

  erfa_phase.py < instants > phases

Reads one UTC instant per line ("YYYY-MM-DDThh:mm:ssZ", the form the batch
benchmark writes) and prints, for each, the apparent elongation of the Moon
from the Sun in ecliptic longitude of date (degrees, (0, 360], as the
program counts it), the illuminated fraction from the phase angle, and that
fraction in whole percent. The same computation as the accuracy tool's
reference (bench/reference/apparent_place.cpp): eraMoon98 and eraEpv00,
precession and nutation of date (eraEcm06, eraNut06a), annual aberration of
the Sun, the Moon's light-time; every step one NumPy call over all instants.
Like the program's own series it computes the phase alone: no search for
the next full and new Moon.
"""
import sys
import warnings

import erfa
import numpy as np

DAYSEC = 86400.0
LIGHT_DAYS_PER_AU = erfa.AULT / erfa.DAYSEC


def read_instants(data):
    """UTC as ERFA's two-part quasi Julian Date."""
    text = np.array(data.split(), dtype="S20").astype("S19").astype("U19")
    seconds = text.astype("datetime64[s]").astype(np.int64)
    days, second_of_day = np.divmod(seconds, 86400)
    return 2440587.5 + days.astype(np.float64), second_of_day / DAYSEC


def longitude_of_date(rotation, nutation, p):
    e = np.einsum("nij,nj->ni", rotation, p)
    lon, _ = erfa.c2s(e)
    return np.degrees(erfa.anp(lon + nutation))


def phases(utc1, utc2):
    tai1, tai2 = erfa.utctai(utc1, utc2)
    tt1, tt2 = erfa.taitt(tai1, tai2)

    moon_pv = erfa.moon98(tt1, tt2)
    pvh, pvb = erfa.epv00(tt1, tt2)
    rotation = erfa.ecm06(tt1, tt2)
    dpsi, _ = erfa.nut06a(tt1, tt2)

    # Sun: direction aberrated by the Earth's barycentric velocity.
    sun = -pvh["p"]
    distance = np.linalg.norm(sun, axis=1)
    direction = sun / distance[:, None]
    v = pvb["v"] * LIGHT_DAYS_PER_AU
    bm1 = np.sqrt(1 - np.einsum("ni,ni->n", v, v))
    sun = erfa.ab(direction, v, distance, bm1) * distance[:, None]

    # Moon: where it was when the light now arriving left it.
    moon = moon_pv["p"]
    light_time = np.linalg.norm(moon, axis=1) * LIGHT_DAYS_PER_AU
    moon = moon - moon_pv["v"] * light_time[:, None]

    d = longitude_of_date(rotation, dpsi, moon) - longitude_of_date(rotation, dpsi, sun)
    elongation = np.where(d > 0, d, d + 360)
    illumination = (1 + np.cos(erfa.sepp(sun - moon, -moon))) / 2
    return elongation, illumination


def main():
    warnings.simplefilter("ignore", erfa.ErfaWarning)  # "dubious year" outside 1960-now
    utc1, utc2 = read_instants(sys.stdin.buffer.read())
    elongation, illumination = phases(utc1, utc2)
    percent = np.floor(illumination * 100).astype(np.int64)
    np.savetxt(sys.stdout.buffer, np.column_stack([elongation, illumination, percent]),
               fmt=["%.17g", "%.17g", "%d"])


if __name__ == "__main__":
    main()
