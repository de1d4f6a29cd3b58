#include "builtins/numeric.h"

#include <cmath>

#include "session.h"

namespace vantorell {

namespace {

constexpr int64_t kRandomMultiplier = 125;
constexpr int64_t kRandomModulus = 2796203;

}  // namespace

double roundWhole(double x) {
  double whole;
  double fraction = std::modf(x, &whole);
  return fraction >= 0.5 ? whole + 1.0 : whole;
}

double roundToPlaces(double places, double value) {
  double p;
  std::modf(places, &p);
  // Formed with the exponential rather than a power function, so the scale
  // for p other than 0 carries that function's last bits.
  double scale = std::exp(p * std::log(10.0));
  return std::floor(value * scale + 0.5) / scale;
}

double nextRandom(Session& s) {
  int32_t& state = s.program.random.randomState;
  // The product is formed in 64 bits and the remainder kept non-negative, so
  // a seed outside the clock's range cannot overflow or go negative.
  int64_t next = (static_cast<int64_t>(state) * kRandomMultiplier) % kRandomModulus;
  if (next < 0) next += kRandomModulus;
  state = static_cast<int32_t>(next);
  return static_cast<double>(state) / static_cast<double>(kRandomModulus);
}

}  // namespace vantorell
