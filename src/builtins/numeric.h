// Numeric routines: making numbers whole, rounding to places, random numbers.
#pragma once

#include <cstdint>

namespace vantorell {

struct Session;

struct RandomGenerator {
  int32_t randomState = 0;
};

// Rounds halves up for x >= 0 and truncates a negative x toward zero.
double roundWhole(double x);

// floor(value * scale + 0.5) / scale with scale = e^(p ln 10), p the whole
// part of places.
double roundToPlaces(double places, double value);

// The next number of the generator, from 0 up to, not including, 1.
double nextRandom(Session& s);

}  // namespace vantorell
