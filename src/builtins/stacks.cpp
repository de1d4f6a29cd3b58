/*
 * Keeps the session's value stack and argument stack as fixed arrays that shift on each push and
 * pop, so positions are plain indexes. The value stack's top lies outside its slots, and its sum
 * and count are kept up by pushValue and popValue rather than recomputed; they still include
 * values that have dropped off the end.
 */
#include "builtins/stacks.h"

#include <algorithm>
#include <cstdlib>

#include "core/text.h"
#include "session.h"

namespace vantorell {

void pushValue(Session& s, double v) {
  ValueStack& values = s.program.values;
  auto& slots = values.slots;
  // Copied from the back because the ranges overlap, and before slots[0] is overwritten.
  std::copy_backward(slots.begin(), slots.end() - 1, slots.end());
  slots[0] = values.top;
  values.slotsUsed = true;
  values.top = v;
  values.sum += v;
  values.count += 1.0;
}

double popValue(Session& s) {
  ValueStack& values = s.program.values;
  auto& slots = values.slots;
  double r = values.top;
  values.top = slots[0];
  std::copy(slots.begin() + 1, slots.end(), slots.begin());
  slots[kValueSlots - 1] = 0.0;
  values.sum -= r;
  values.count -= 1.0;
  return r;
}

double valueAt(Session& s, int n) {
  const ValueStack& values = s.program.values;
  // With a count of 5, -1 becomes position 5, the oldest, and -5 becomes 1, the top.
  if (n < 0) n += toInt16(values.count) + 1;
  if (n < 1 || n > kValueSlots) return 0.0;
  return n == 1 ? values.top : values.slots[n - 2];
}

double rangeSum(Session& s, int n) {
  if (n == 0) return s.program.values.sum;
  double sum = 0.0;
  if (n < 0) {
    for (int j = n; j <= -1; ++j) sum += valueAt(s, j);
  } else {
    for (int j = n; j >= 1; --j) sum += valueAt(s, j);
  }
  return sum;
}

double rangeMean(Session& s, int n) {
  double sum = rangeSum(s, n);
  int divisor = n != 0 ? std::abs(n) : std::abs(static_cast<int>(toInt16(s.program.values.count)));
  if (divisor == 0 && sum == 0.0) return 0.0;
  return sum / divisor;
}

void clearValueStack(Session& s) {
  ValueStack& values = s.program.values;
  if (values.slotsUsed) {
    values.slots = {};
    values.slotsUsed = false;
  }
  values.top = 0.0;
  values.sum = 0.0;
  values.count = 0.0;
}

void pushArgument(Session& s, double v) {
  auto& slots = s.program.arguments.slots;
  // Index 0 is never used, so the shift starts at 1.
  std::copy_backward(slots.begin() + 1, slots.begin() + kArgumentSlots, slots.end());
  slots[1] = v;
}

double popArgument(Session& s) {
  auto& slots = s.program.arguments.slots;
  double r = slots[1];
  std::copy(slots.begin() + 2, slots.end(), slots.begin() + 1);
  slots[kArgumentSlots] = 0.0;
  return r;
}

}  // namespace vantorell
