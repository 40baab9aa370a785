#!/usr/bin/env python3
"""Writes src/phase/event_terms.inc: the truncated lunar and solar series that
time the full and new Moon (src/phase/event_elongation.cpp).

Inputs, both public:
  - ELP/MPP02 (Chapront and Francou, A&A 404, 735, 2003), the longitude
    files of the main problem and of the perturbations (elp_main.long,
    elp_pert.longT0 ... longT3) in the layout of the C++ edition by Y. T. Liu
    (github.com/ytliu0/ElpMpp02), which holds the authors' series with the
    arguments' multipliers in columns;
  - VSOP87B for the Earth (Bretagnon and Francou, A&A 202, 309, 1988), the
    L and R series as libnova's earth.c holds them (Debian's libnova).

The constants are those of the solution fitted to DE405/DE406. The main
problem's amplitudes get the authors' corrections for the fitted constants
here, so the C++ table holds the final amplitude of each term.

Usage: make_terms.py ELP_DIR EARTH_C > src/phase/event_terms.inc
"""

import re
import sys

SEC = 3.14159265358979323846 / 648000.0
# A term is kept when its amplitude (times T^k, |T| <= 1 century, for the
# Poisson terms; tau^k, |tau| <= 1 millennium, for VSOP87) reaches this many
# radians: 0.02". Chosen by measuring the event times against the whole
# series (bench/accuracy): under 0.5" in the elongation 1950-2025.
THRESHOLD = 1e-7
# The distance only scales the aberration (20.5"): 1e-5 au is 0.0002" of it.
DISTANCE_THRESHOLD = 1e-5

# The DE405/DE406 fit of ELP/MPP02 (corrections to the constants, arcsec).
FIT = dict(Dw1_0=-0.07008, Dw2_0=0.20794, Dw3_0=-0.07215, Deart_0=-0.00033, Dperi=-0.00749, Dw1_1=-0.35106,
           Dgam=0.00085, De=-0.00006, Deart_1=0.00732, Dep=0.00224, Dw2_1=0.08017, Dw3_1=-0.04317,
           Dw1_2=-0.03743, Dw1_3=-0.00018865, Dw1_4=-0.00001024, Dw2_2=0.00470602, Dw2_3=-0.00025213,
           Dw3_2=-0.00261070, Dw3_3=-0.00010712)


def fitted_factors():
    am = 0.074801329
    alpha = 0.002571881
    dtsm = 2 * alpha / (3 * am)
    xa = 2 * alpha / 3
    bp = [[0.311079095, -0.103837907], [-0.004482398, 0.000668287], [-0.001102485, -0.001298072],
          [0.001056062, -0.000178028], [0.000050928, -0.000037342]]
    w11 = (1732559343.73604 + FIT['Dw1_1']) * SEC
    w21 = (14643420.3171 + FIT['Dw2_1']) * SEC
    w31 = (-6967919.5383 + FIT['Dw3_1']) * SEC
    x2, x3 = w21 / w11, w31 / w11
    y2 = am * bp[0][0] + xa * bp[4][0]
    y3 = am * bp[0][1] + xa * bp[4][1]
    cw2 = ((x2 - y2) * FIT['Dw1_1'] + y2 / am * FIT['Deart_1'] + w11 * bp[1][0] * FIT['Dgam'] +
           w11 * bp[2][0] * FIT['De'] + w11 * bp[3][0] * FIT['Dep'])
    cw3 = ((x3 - y3) * FIT['Dw1_1'] + y3 / am * FIT['Deart_1'] + w11 * bp[1][1] * FIT['Dgam'] +
           w11 * bp[2][1] * FIT['De'] + w11 * bp[3][1] * FIT['Dep'])
    delnu_nu = (0.55604 + FIT['Dw1_1']) * SEC / w11
    dele = (0.01789 + FIT['De']) * SEC
    delg = (-0.08066 + FIT['Dgam']) * SEC
    delnp_nu = (-0.06424 + FIT['Deart_1']) * SEC / w11
    delep = (-0.12879 + FIT['Dep']) * SEC
    fb = [-am * delnu_nu + delnp_nu, delg, dele, delep, -xa * delnu_nu + dtsm * delnp_nu]
    return fb, cw2, cw3


def arguments(cw2, cw3):
    """Polynomials in T (radians, powers 0-4) of W1, W2, W3, the Earth-Moon
    barycentre and its perihelion."""
    def poly(deg, minutes, seconds, *rates):
        return [(deg + minutes / 60 + seconds / 3600) * 3.14159265358979323846 / 180] + [r * SEC for r in rates]
    f = FIT
    w1 = poly(-142, 18, 59.95571 + f['Dw1_0'], 1732559343.73604 + f['Dw1_1'], -6.8084 + f['Dw1_2'],
              0.006604 + f['Dw1_3'], -3.169e-5 + f['Dw1_4'])
    w2 = poly(83, 21, 11.67475 + f['Dw2_0'], 14643420.3171 + f['Dw2_1'] + cw2, -38.2631 + f['Dw2_2'],
              -0.045047 + f['Dw2_3'], 0.00021301)
    w3 = poly(125, 2, 40.39816 + f['Dw3_0'], -6967919.5383 + f['Dw3_1'] + cw3, 6.359 + f['Dw3_2'],
              0.007625 + f['Dw3_3'], -3.586e-5)
    ea = poly(100, 27, 59.13885 + f['Deart_0'], 129597742.293 + f['Deart_1'], -0.0202, 9e-6, 1.5e-7)
    pomp = poly(102, 56, 14.45766 + f['Dperi'], 1161.24342, 0.529265, -1.1814e-4, 1.1379e-5)
    pi = 3.14159265358979323846
    d = [a - b for a, b in zip(w1, ea)]
    d[0] += pi
    ff = [a - b for a, b in zip(w1, w3)]
    l = [a - b for a, b in zip(w1, w2)]
    lp = [a - b for a, b in zip(ea, pomp)]
    zeta = list(w1)
    zeta[1] += 0.02438029560881907
    planets = [poly(-108, 15, 3.216919, 538101628.66888), poly(-179, 58, 44.758419, 210664136.45777),
               poly(100, 27, 59.13885, 129597742.293), poly(-5, 26, 3.642778, 68905077.65936),
               poly(34, 21, 5.379392, 10925660.57335), poly(50, 4, 38.902495, 4399609.33632),
               poly(-46, 3, 4.354234, 1542482.57845), poly(-56, 20, 56.808371, 786547.897)]
    return w1, [d, ff, l, lp], zeta, planets


def read_main(path, fb):
    rows = []
    with open(path) as f:
        n = int(f.readline())
        for _ in range(n):
            v = f.readline().split()
            a = float(v[4]) + sum(fb[k] * float(v[5 + k]) for k in range(5))
            rows.append(([int(x) for x in v[:4]], a))
    return rows


def read_perturbations(path):
    rows = []
    with open(path) as f:
        n = int(f.readline())
        for _ in range(n):
            v = f.readline().split()
            rows.append(([int(x) for x in v[:13]], float(v[13]), float(v[14])))
    return rows


def read_vsop(path):
    text = open(path).read()
    out = {}
    for m in re.finditer(r'earth_(?:longitude|radius)_([lr]\d)\[\w+\]\s*=\s*\{(.*?)\};', text, re.S):
        rows = re.findall(r'\{\s*([-\d.eE+]+),\s*([-\d.eE+]+),\s*([-\d.eE+]+)\}', m.group(2))
        out[m.group(1).upper()] = [tuple(float(x) for x in r) for r in rows]
    return out


def number(x):
    return repr(float(x))


def main():
    elp, earth = sys.argv[1], sys.argv[2]
    fb, cw2, cw3 = fitted_factors()
    w1, delaunay, zeta, planets = arguments(cw2, cw3)
    main_terms = [r for r in read_main(elp + '/elp_main.long', fb) if abs(r[1]) >= THRESHOLD]
    perturbations = [[r for r in read_perturbations('%s/elp_pert.longT%d' % (elp, k)) if abs(r[1]) >= THRESHOLD]
                     for k in range(4)]
    vsop = read_vsop(earth)
    out = sys.stdout
    out.write('// Generated by tools/event_series/make_terms.py from ELP/MPP02 (DE405 fit) and\n'
              '// VSOP87B; every term of at least %g rad (%.3f"), of the distance %g au.\n'
              '// Do not edit.\n\n' % (THRESHOLD, THRESHOLD / SEC, DISTANCE_THRESHOLD))
    def poly_line(name, p):
        out.write('constexpr Polynomial %s = {{%s}};\n' % (name, ', '.join(number(c) for c in p + [0.0] * (5 - len(p)))))
    poly_line('kMoonMeanLongitude', w1)
    for name, p in zip(['kElongationD', 'kArgumentF', 'kAnomalyL', 'kSunAnomalyL'], delaunay):
        poly_line(name, p)
    poly_line('kZeta', zeta)
    out.write('constexpr Polynomial kPlanets[8] = {\n')
    for p in planets:
        out.write('    {{%s}},\n' % ', '.join(number(c) for c in p + [0.0] * (5 - len(p))))
    out.write('};\n\n')
    out.write('constexpr MainTerm kMainLongitude[] = {\n')
    for i, a in sorted(main_terms, key=lambda r: -abs(r[1])):
        out.write('    {%s, {%s}},\n' % (number(a), ', '.join(str(x) for x in i)))
    out.write('};\n\n')
    for k, rows in enumerate(perturbations):
        if not rows:
            continue
        out.write('constexpr PerturbationTerm kPerturbationsT%d[] = {\n' % k)
        for i, a, ph in sorted(rows, key=lambda r: -abs(r[1])):
            out.write('    {%s, %s, {%s}},\n' % (number(a), number(ph), ', '.join(str(x) for x in i)))
        out.write('};\n\n')
    for name in ['L0', 'L1', 'L2', 'L3', 'L4', 'L5', 'R0', 'R1', 'R2']:
        # The first term of each series is its secular part: always kept.
        threshold = DISTANCE_THRESHOLD if name[0] == 'R' else THRESHOLD
        rows = [r for j, r in enumerate(vsop[name]) if j == 0 or abs(r[0]) >= threshold]
        out.write('constexpr VsopTerm kEarth%s[] = {\n' % name)
        for a, b, c in rows:
            out.write('    {%s, %s, %s},\n' % (number(a), number(b), number(c)))
        out.write('};\n\n')


if __name__ == '__main__':
    main()
