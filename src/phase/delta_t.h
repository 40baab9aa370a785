#pragma once

// ΔT = TT - UT in seconds: how far the Earth's turning lags a uniform clock.
// The full and new Moon are computed on dynamical time (TT) and shown on the
// clock (UT, which UTC follows to within 0.9 s), so every event carries it.
//
// Where the numbers come from:
//   - before 2005: the polynomials of Espenak and Meeus (NASA Five Millennium
//     Canon of Solar Eclipses, 2006), fitted piecewise to the values measured
//     from eclipses, occultations and, since 1962, the IERS;
//   - 2005-2025: a cubic fitted by least squares to the IERS values of
//     1 January of each year (64.69 s in 2005 ... 69.14 s in 2025), within
//     0.2 s of every one of them and 0.06 s from the older piece at 2005;
//   - 2025-2050: from the fit's value in 2025 a parabola that reaches, in
//     2050, the value of Espenak and Meeus's next piece (93.0 s): the Earth
//     has not slowed since 2020, and no one knows when it will again;
//   - after 2050: Espenak and Meeus's extrapolation (their 2050-2150 piece,
//     then the long-term parabola -20 + 32 u^2, u = (y - 1820) / 100 years).
//
// How good: against the measured values, 0.2 s over 1955-2025 and a few
// seconds over 1900-1955; before 1900 the values are themselves uncertain by
// seconds (1800) to a minute (1600). Beyond 2025 it is a forecast: some
// seconds by 2035, perhaps half a minute by 2050 and minutes by 2100; by
// 10000 the parabola gives 2.5 days, uncertain by a day.

namespace quillomere {

// `year` is a decimal year on the Gregorian calendar (2024.5 is early July).
double DeltaTSeconds(double year);

}  // namespace quillomere
