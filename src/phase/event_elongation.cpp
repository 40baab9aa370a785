#include "phase/event_elongation.h"

#include <cmath>
#include <cstddef>

namespace quillomere {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2 * kPi;
constexpr double kRadiansPerArcsecond = kPi / 648000.0;
constexpr double kDaysPerCentury = 36525.0;

// c0 + c1 T + ... + c4 T^4, radians.
struct Polynomial {
  double c[5];
};

// amplitude x sin(d D + f F + l l + l' l'), radians.
struct MainTerm {
  double amplitude;
  signed char multiple[4];  // D, F, l, l'
};

// amplitude x sin(phase + sum of multiples x arguments), radians; the
// arguments are D, F, l, l', the eight planets' mean longitudes and zeta.
struct PerturbationTerm {
  double amplitude;
  double phase;
  signed char multiple[13];
};

// amplitude x cos(phase + frequency x tau), tau in Julian millennia.
struct VsopTerm {
  double amplitude;
  double phase;
  double frequency;
};

#include "phase/event_terms.inc"

// The largest multiple of D, F, l or l' in the main problem's terms.
constexpr int kMaxMultiple = 6;
constexpr bool MultiplesFit() {
  for (const MainTerm& term : kMainLongitude) {
    for (const signed char m : term.multiple) {
      if (m > kMaxMultiple || m < -kMaxMultiple) return false;
    }
  }
  return true;
}
static_assert(MultiplesFit(), "a main-problem multiple outside the table of powers");

// Into [-pi, pi), so that the multiples of an argument stay small.
double ReducePi(double radians) { return radians - kTwoPi * std::floor((radians + kPi) / kTwoPi); }

double Value(const Polynomial& p, double t) { return p.c[0] + t * (p.c[1] + t * (p.c[2] + t * (p.c[3] + t * p.c[4]))); }

double Rate(const Polynomial& p, double t) { return p.c[1] + t * (2 * p.c[2] + t * (3 * p.c[3] + t * 4 * p.c[4])); }

template <std::size_t N>
double PerturbationSum(const PerturbationTerm (&terms)[N], const double (&arguments)[13]) {
  double sum = 0;
  for (const PerturbationTerm& term : terms) {
    double argument = term.phase;
    for (int i = 0; i < 13; ++i) argument += term.multiple[i] * arguments[i];
    sum += term.amplitude * std::sin(argument);
  }
  return sum;
}

template <std::size_t N>
double VsopSum(const VsopTerm (&terms)[N], double tau) {
  double sum = 0;
  for (const VsopTerm& term : terms) sum += term.amplitude * std::cos(term.phase + term.frequency * tau);
  return sum;
}

// The Moon's longitude and its rate (radians per century), as ELP/MPP02
// gives it: from the departure point of J2000 on the ecliptic of date.
void MoonLongitude(double t, double& longitude, double& rate, double& anomaly) {
  const Polynomial* delaunay[4] = {&kElongationD, &kArgumentF, &kAnomalyL, &kSunAnomalyL};
  double arguments[13];
  double rates[4];
  for (int i = 0; i < 4; ++i) {
    arguments[i] = ReducePi(Value(*delaunay[i], t));
    rates[i] = Rate(*delaunay[i], t);
  }
  for (int i = 0; i < 8; ++i) arguments[4 + i] = ReducePi(Value(kPlanets[i], t));
  arguments[12] = ReducePi(Value(kZeta, t));
  anomaly = arguments[2];

  // e^(i m x) for every multiple m of each argument, so that a term's sine
  // and cosine come from three complex products instead of a sine and a
  // cosine.
  double powerCos[4][2 * kMaxMultiple + 1];
  double powerSin[4][2 * kMaxMultiple + 1];
  for (int i = 0; i < 4; ++i) {
    const double c = std::cos(arguments[i]);
    const double s = std::sin(arguments[i]);
    powerCos[i][kMaxMultiple] = 1;
    powerSin[i][kMaxMultiple] = 0;
    for (int m = 1; m <= kMaxMultiple; ++m) {
      const double pc = powerCos[i][kMaxMultiple + m - 1];
      const double ps = powerSin[i][kMaxMultiple + m - 1];
      powerCos[i][kMaxMultiple + m] = pc * c - ps * s;
      powerSin[i][kMaxMultiple + m] = ps * c + pc * s;
      powerCos[i][kMaxMultiple - m] = powerCos[i][kMaxMultiple + m];
      powerSin[i][kMaxMultiple - m] = -powerSin[i][kMaxMultiple + m];
    }
  }
  double sum = 0;
  double sumRate = 0;
  for (const MainTerm& term : kMainLongitude) {
    double c = 1;
    double s = 0;
    double argumentRate = 0;
    for (int i = 0; i < 4; ++i) {
      const int m = kMaxMultiple + term.multiple[i];
      const double nc = c * powerCos[i][m] - s * powerSin[i][m];
      s = s * powerCos[i][m] + c * powerSin[i][m];
      c = nc;
      argumentRate += term.multiple[i] * rates[i];
    }
    sum += term.amplitude * s;
    sumRate += term.amplitude * argumentRate * c;
  }
  // The perturbations change the rate by under 1e-5 of itself: left out.
  sum += PerturbationSum(kPerturbationsT0, arguments) + t * PerturbationSum(kPerturbationsT1, arguments);
  longitude = Value(kMoonMeanLongitude, t) + sum;
  rate = Rate(kMoonMeanLongitude, t) + sumRate;
}

// The Earth's heliocentric longitude on the ecliptic of J2000 and its rate
// (radians per century), and its distance from the Sun in au.
void EarthLongitude(double t, double& longitude, double& rate, double& distance) {
  const double tau = t / 10;
  const double l0 = VsopSum(kEarthL0, tau);
  // The rate from the three leading terms (the equation of the centre and
  // its first harmonic): the others move it by under 1e-4 of the
  // elongation's.
  double l0Rate = 0;  // per millennium
  for (int i = 1; i < 3; ++i) {
    const VsopTerm& term = kEarthL0[i];
    l0Rate -= term.amplitude * term.frequency * std::sin(term.phase + term.frequency * tau);
  }
  const double l1 = VsopSum(kEarthL1, tau);
  const double l2 = VsopSum(kEarthL2, tau);
  const double l3 = VsopSum(kEarthL3, tau);
  const double l4 = VsopSum(kEarthL4, tau);
  const double l5 = VsopSum(kEarthL5, tau);
  longitude = l0 + tau * (l1 + tau * (l2 + tau * (l3 + tau * (l4 + tau * l5))));
  rate = (l0Rate + l1) / 10;
  distance = VsopSum(kEarthR0, tau) + tau * (VsopSum(kEarthR1, tau) + tau * VsopSum(kEarthR2, tau));
}

}  // namespace

Elongation ApparentElongation(double t) {
  double moon = 0;
  double moonRate = 0;
  double anomaly = 0;
  MoonLongitude(t, moon, moonRate, anomaly);
  double earth = 0;
  double earthRate = 0;
  double distance = 1;
  EarthLongitude(t, earth, earthRate, distance);

  // Where the Moon was when the light left it, 1.28 s before.
  const double moonLightTime = 0.704 * kRadiansPerArcsecond * (1 + 0.0549 * std::cos(anomaly));
  // The Sun seen behind its place by the Earth's motion.
  const double sunAberration = 20.4898 * kRadiansPerArcsecond / distance;
  const double sun = earth + kPi - sunAberration;
  return {ReducePi((moon - moonLightTime) - sun), (moonRate - earthRate) / kDaysPerCentury};
}

}  // namespace quillomere
