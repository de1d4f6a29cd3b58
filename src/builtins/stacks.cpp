/*
 * Keeps the value stack together with its running SUM and COUNT: a push adds to both, a pop takes
 * away from both, and clearing zeroes them. The range functions read single positions through
 * valueAt, except that a range of 0 uses the running figures directly.
 */
#include "builtins/stacks.h"

#include <cstdlib>

#include "core/text.h"
#include "session.h"

namespace vantorell {

void pushValue(Session& s, double v) {
  ValueStack& values = s.program.values;
  values.stack.push(v);
  values.sum += v;
  values.count += 1.0;
}

double popValue(Session& s) {
  ValueStack& values = s.program.values;
  const double r = values.stack.pop();
  values.sum -= r;
  values.count -= 1.0;
  return r;
}

double valueAt(Session& s, int n) {
  const ValueStack& values = s.program.values;
  // With COUNT 5, -1 becomes position 5, the oldest, and -5 becomes 1, the top.
  if (n < 0) n += toInt16(values.count) + 1;
  if (n < 1 || n > kValueSlots) return 0.0;
  return values.stack.at(n);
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
  // Avoids 0/0, which would give NaN.
  if (divisor == 0 && sum == 0.0) return 0.0;
  return sum / divisor;
}

void clearValueStack(Session& s) {
  ValueStack& values = s.program.values;
  values.stack.clear();
  values.sum = 0.0;
  values.count = 0.0;
}

void pushArgument(Session& s, double v) {
  s.program.arguments.push(v);
}

double popArgument(Session& s) {
  return s.program.arguments.pop();
}

}  // namespace vantorell
