#pragma once

#include "phase/tick_pipeline.h"

// Truncated periodic series for the ecliptic longitudes of the Sun and the
// Moon, and the two angle operations they use. Angles in degrees.

namespace quillomere {

// Cosine of an angle in degrees, with the program's own degree factor
// (0.017453292519943, not the full pi/180) and no argument reduction.
double CosDeg(double degrees);

// Any angle, of any sign and magnitude, into [0, 360).
double Reduce360(double degrees);

// Reads state.centuries, writes state.sunLongitude.
void SolarLongitude(PhaseState& state);

// Adds the periodic terms to the mean term already in state.moonLongitude and
// reduces the sum; reads state.centuries.
void LunarLongitude(PhaseState& state);

}  // namespace quillomere
