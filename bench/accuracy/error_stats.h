#pragma once

#include <cmath>
#include <cstdint>

// Running error figures: maximum of the magnitude, RMS, mean. Merged across
// worker threads at the end.

namespace quillomere::bench {

struct ErrorStat {
  double maxAbs = 0;
  double sum = 0;
  double sumSquares = 0;
  std::int64_t count = 0;

  void Add(double error) {
    const double a = std::abs(error);
    // NaN must not hide: it becomes the maximum.
    if (!(a <= maxAbs)) maxAbs = a;
    sum += error;
    sumSquares += error * error;
    ++count;
  }
  void Merge(const ErrorStat& o) {
    if (!(o.maxAbs <= maxAbs)) maxAbs = o.maxAbs;
    sum += o.sum;
    sumSquares += o.sumSquares;
    count += o.count;
  }
  double Rms() const { return count ? std::sqrt(sumSquares / static_cast<double>(count)) : 0; }
  double Mean() const { return count ? sum / static_cast<double>(count) : 0; }
};

// The figures of one group of instants (the whole span or one decade).
struct GroupStats {
  ErrorStat sun;           // arcseconds
  ErrorStat moon;          // arcseconds
  ErrorStat elongation;    // arcseconds
  ErrorStat illumination;  // percentage points, against the true phase angle
  // Percentage points, against (1 - cos elongation) / 2 of the reference
  // longitudes: the part of the error that comes from the two series alone.
  ErrorStat illuminationFromLongitudes;
  std::int64_t count = 0;
  std::int64_t percentExact = 0;
  std::int64_t percentWithinOne = 0;
  std::int64_t fileAgrees = 0;
  std::int64_t fileAgreesLocalClock = 0;  // the local clock of --zone read as UTC+9
  std::int64_t percentExactFromLongitudes = 0;  // against the longitude formula

  void Merge(const GroupStats& o) {
    sun.Merge(o.sun);
    moon.Merge(o.moon);
    elongation.Merge(o.elongation);
    illumination.Merge(o.illumination);
    illuminationFromLongitudes.Merge(o.illuminationFromLongitudes);
    count += o.count;
    percentExact += o.percentExact;
    percentWithinOne += o.percentWithinOne;
    fileAgrees += o.fileAgrees;
    fileAgreesLocalClock += o.fileAgreesLocalClock;
    percentExactFromLongitudes += o.percentExactFromLongitudes;
  }
};

// libnova minus ERFA, the check of the harness itself, and the program
// minus libnova at the same instants: a second opinion where ERFA's short
// lunar series is itself a few arcseconds off.
struct HarnessStats {
  ErrorStat sun;           // arcseconds
  ErrorStat moon;          // arcseconds
  ErrorStat illumination;  // percentage points
  ErrorStat programSun;
  ErrorStat programMoon;
  ErrorStat programIllumination;

  void Merge(const HarnessStats& o) {
    sun.Merge(o.sun);
    moon.Merge(o.moon);
    illumination.Merge(o.illumination);
    programSun.Merge(o.programSun);
    programMoon.Merge(o.programMoon);
    programIllumination.Merge(o.programIllumination);
  }
};

}  // namespace quillomere::bench
