// The value stack reached through STACK, the argument stack of comma lists,
// and the aggregates SUM, COUNT and ANSWER.
#pragma once

#include <array>

namespace vantorell {

struct Session;

struct ValueStack {
  std::array<double, 48> slots{};  // slots 1 to 47 below the top; 0 unused
};

struct ArgumentStack {
  std::array<double, 11> slots{};  // slots 1 to 10; 0 unused
};

void clearValueStack(Session& s);
void resetCalculator(Session& s);

}  // namespace vantorell
