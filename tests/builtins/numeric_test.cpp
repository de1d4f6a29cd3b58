/*
 * Calls the rounding functions and the random generator directly, without the expression
 * evaluator. Rounding depends on its arguments alone, while nextRandom reads and replaces the
 * state in the session, so the order of draws matters.
 */
#include "builtins/numeric.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "core/memory_platform.h"
#include "session.h"

namespace vantorell {
namespace {

// Negative values just lose their fraction: -2.7 gives -2. The 1e300 row rules out a detour
// through an integer type.
TEST(RoundWhole, HalvesUpAndNegativesTowardZero) {
  const std::pair<double, double> cases[] = {
      {33.5, 34}, {33.4999, 33}, {0.5, 1},   {-0.5, 0}, {-1.5, -1}, {-1, -1},
      {2.5, 3},   {2.4999, 2},   {-2.7, -2}, {-0.7, 0}, {0, 0},     {1e300, 1e300},
  };
  for (const auto& [x, expected] : cases) EXPECT_EQ(roundWhole(x), expected) << x;
}

// The places come first and the value second, the reverse of ROUND in an expression.
TEST(RoundToPlaces, ScaleComesFromTheExponential) {
  EXPECT_EQ(roundToPlaces(0, 2.5), 3.0);
  EXPECT_EQ(roundToPlaces(0, -2.5), -2.0);
  EXPECT_EQ(roundToPlaces(-0.9, -2.5), -2.0);  // the places are truncated toward zero
  // A power of ten would give 2.67: 2.675 is stored a little below the half.
  char exact[40];
  std::snprintf(exact, sizeof exact, "%.16g", roundToPlaces(2, 2.675));
  EXPECT_STREQ(exact, "2.679999999999999");
  const std::pair<std::pair<double, double>, const char*> cases[] = {
      {{1, 0.25}, "0.3"},
      {{2.9, 1.234}, "1.23"},
      {{-2, 1234.5678}, "1200"},
      {{2, 2.675}, "2.68"},
  };
  for (const auto& [arguments, expected] : cases) {
    char text[40];
    std::snprintf(text, sizeof text, "%g", roundToPlaces(arguments.first, arguments.second));
    EXPECT_STREQ(text, expected) << arguments.first << " " << arguments.second;
  }
}

// Each state is the previous one times 125, modulo 2796203: 1953125 * 125 = 244140625 leaves
// 870964.
TEST(NextRandom, FollowsTheStates) {
  MemoryPlatform os;
  Session s(os);
  s.program.random.randomState = 1;
  for (int expected : {125, 15625, 1953125, 870964}) {
    EXPECT_EQ(nextRandom(s), expected / 2796203.0);
    EXPECT_EQ(s.program.random.randomState, expected);
  }
  // Zero times 125 stays zero, so this state never leaves itself.
  s.program.random.randomState = 0;
  for (int i = 0; i < 3; ++i) EXPECT_EQ(nextRandom(s), 0.0);
  s.program.random.randomState = 8639999;  // the latest seed of a day
  nextRandom(s);
  EXPECT_EQ(s.program.random.randomState, 1079999875 % 2796203);
  s.program.random.randomState = 2147483647;  // beyond the clock's range: no overflow
  double r = nextRandom(s);
  EXPECT_GE(r, 0.0);
  EXPECT_LT(r, 1.0);
}

}  // namespace
}  // namespace vantorell
