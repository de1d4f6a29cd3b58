#include "builtins/numeric.h"

#include <cmath>

#include "driver/session.h"

namespace vantorell {

// Placeholders until the numeric routines land.
double roundWhole(double x) { return std::round(x); }
double roundToPlaces(double, double value) { return value; }
double nextRandom(Session&) { return 0.0; }

}  // namespace vantorell
