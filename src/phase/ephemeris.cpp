#include "phase/ephemeris.h"

#include <cmath>
#include <iterator>

namespace quillomere {

namespace {

// The program's degree factor: 0.017453292519943 as written, fourteen
// significant digits, not the full pi/180. Results depend on it.
constexpr double kRadiansPerDegree = 0.017453292519943;

// One periodic term: amplitude x cos(rate x T + phase).
// Amplitude in degrees, rate in degrees per Julian century, phase in degrees.
struct CosineTerm {
  double amplitude;
  double rate;
  double phase;
};

// The Sun's mean longitude: 280.4659 deg + 36000.7695 deg per century.
constexpr double kSunMeanAtEpoch = 280.4659;
constexpr double kSunMeanRate = 36000.7695;

// The Moon's mean longitude: 218.316 deg + 481267.8809 deg per century
// (218.316 as the series has it, not 218.3162).
constexpr double kMoonMeanAtEpoch = 218.316;
constexpr double kMoonMeanRate = 481267.8809;

// Solar terms, in the order they are summed. Row 2 is the only one scaled by
// T and the only one subtracted; it shares its argument with row 1.
enum class SolarForm { kCos, kMinusTCos };

struct SolarTerm {
  SolarForm form;
  CosineTerm term;
};

constexpr SolarTerm kSolarTerms[] = {
    {SolarForm::kCos, {1.9147, 35999.05, 267.52}},
    {SolarForm::kMinusTCos, {0.0048, 35999.05, 267.52}},
    {SolarForm::kCos, {0.02, 71998.1, 265.1}},
    {SolarForm::kCos, {0.002, 32964, 158}},
    {SolarForm::kCos, {0.0018, 19, 159}},
    {SolarForm::kCos, {0.0018, 445267, 208}},
    {SolarForm::kCos, {0.0015, 45038, 254}},
    {SolarForm::kCos, {0.0013, 22519, 352}},
    {SolarForm::kCos, {0.0007, 65929, 45}},
    {SolarForm::kCos, {0.0007, 3035, 110}},
    {SolarForm::kCos, {0.0007, 9038, 64}},
    {SolarForm::kCos, {0.0006, 33718, 316}},
    {SolarForm::kCos, {0.0005, 155, 118}},
    {SolarForm::kCos, {0.0005, 2281, 221}},
    {SolarForm::kCos, {0.0004, 29930, 48}},
    {SolarForm::kCos, {0.0004, 31557, 161}},
};
static_assert(std::size(kSolarTerms) == 16, "the solar series has 16 terms");

// Lunar terms a x cos(rate x T + phase), in the order they are summed.
constexpr CosineTerm kLunarTerms[] = {
    {6.2888, 477198.868, 44.963},
    {1.274, 413335.35, 10.74},
    {0.6583, 890534.22, 145.7},
    {0.2136, 954397.74, 179.93},
    {0.1851, 35999.05, 87.53},
    {0.1144, 966404, 276.5},
    {0.0588, 63863.5, 124.2},
    {0.0571, 377336.3, 13.2},
    {0.0533, 1367733.1, 280.7},
    {0.0458, 854535.2, 148.2},
    {0.0409, 441199.8, 47.4},
    {0.0347, 445267.1, 27.9},
    {0.0304, 513197.9, 222.5},
    {0.0154, 75870, 41},
    {0.0125, 1443603, 52},
    {0.011, 489205, 142},
    {0.0107, 1303870, 246},
    {0.01, 1431597, 315},
    {0.0085, 826671, 111},
    {0.0079, 449334, 188},
    {0.0068, 926533, 323},
    {0.0052, 31932, 107},
    {0.005, 481266, 205},
    {0.004, 1331734, 283},
    {0.004, 1844932, 56},
    {0.004, 133, 29},
    {0.0038, 1781068, 21},
    {0.0037, 541062, 259},
    {0.0028, 1934, 145},
    {0.0027, 918399, 182},
    {0.0026, 1379739, 17},
    {0.0024, 99863, 122},
    {0.0023, 922466, 163},
    {0.0022, 818536, 151},
    {0.0021, 990397, 357},
    {0.0021, 71998, 85},
    {0.0021, 341337, 16},
    {0.0018, 401329, 274},
    {0.0016, 1856938, 152},
    {0.0012, 1267871, 249},
    {0.0011, 1920802, 186},
    {0.0009, 858602, 129},
    {0.0008, 1403732, 98},
    {0.0007, 790672, 114},
    {0.0007, 405201, 50},
    {0.0007, 485333, 186},
    {0.0007, 27864, 127},
    {0.0006, 111869, 38},
    {0.0006, 2258267, 156},
    {0.0005, 1908795, 90},
    {0.0005, 1745069, 24},
    {0.0005, 509131, 242},
    {0.0004, 39871, 223},
    {0.0004, 12006, 187},
    {0.0003, 958465, 340},
    {0.0003, 381404, 354},
    {0.0003, 349472, 337},
    {0.0003, 1808933, 58},
    {0.0003, 549197, 220},
    {0.0003, 4067, 70},
    {0.0003, 2322131, 191},
};
static_assert(std::size(kLunarTerms) == 61, "the lunar series has 61 terms");

double TermArgument(const CosineTerm& term, double t) { return term.rate * t + term.phase; }

}  // namespace

double CosDeg(double degrees) { return std::cos(degrees * kRadiansPerDegree); }

double Reduce360(double degrees) {
  double t = degrees / 360;
  // Shifts a fractional part of either sign into (0, 2); the second cut keeps
  // its fraction.
  t = (t - std::trunc(t)) + 1;
  return (t - std::trunc(t)) * 360;
}

double SolarLongitude(double t) {
  double longitude = kSunMeanAtEpoch + kSunMeanRate * t;
  for (const SolarTerm& row : kSolarTerms) {
    const double cosine = CosDeg(TermArgument(row.term, t));
    switch (row.form) {
      case SolarForm::kCos:
        longitude = longitude + row.term.amplitude * cosine;
        break;
      case SolarForm::kMinusTCos:
        longitude = longitude - (row.term.amplitude * t) * cosine;
        break;
    }
  }
  return Reduce360(longitude);
}

double LunarLongitude(double t) {
  double longitude = kMoonMeanAtEpoch + kMoonMeanRate * t;
  for (const CosineTerm& term : kLunarTerms) {
    longitude = longitude + term.amplitude * CosDeg(TermArgument(term, t));
  }
  return Reduce360(longitude);
}

}  // namespace quillomere
