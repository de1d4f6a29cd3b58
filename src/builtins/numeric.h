// Numeric routines: making numbers whole, rounding to places, random numbers.
#pragma once

#include <cstdint>

namespace vantorell {

struct Session;

struct RandomGenerator {
  int32_t randomState = 0;
};

double roundWhole(double x);
double roundToPlaces(double places, double value);
double nextRandom(Session& s);

}  // namespace vantorell
