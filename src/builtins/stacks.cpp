#include "builtins/stacks.h"

#include <algorithm>
#include <cstdlib>

#include "session.h"
#include "core/text.h"
#include "expr/symbol_table.h"

namespace vantorell {

namespace {

double& rowValue(Session& s, int row) {
  return s.program.symbols.rows[row].value;
}

}  // namespace

void pushValue(Session& s, double v) {
  auto& slots = s.program.values.slots;
  std::copy_backward(slots.begin() + 1, slots.begin() + kValueSlots, slots.end());
  double& top = rowValue(s, kStackRow);
  slots[1] = top;
  top = v;
  rowValue(s, kSumRow) += v;
  rowValue(s, kCountRow) += 1.0;
}

double popValue(Session& s) {
  auto& slots = s.program.values.slots;
  double& top = rowValue(s, kStackRow);
  double r = top;
  top = slots[1];
  std::copy(slots.begin() + 2, slots.end(), slots.begin() + 1);
  slots[kValueSlots] = 0.0;
  rowValue(s, kSumRow) -= r;
  rowValue(s, kCountRow) -= 1.0;
  return r;
}

double valueAt(Session& s, int n) {
  if (n < 0) n += toInt16(rowValue(s, kCountRow)) + 1;
  if (n < 1 || n > kValueSlots) return 0.0;
  return n == 1 ? rowValue(s, kStackRow) : s.program.values.slots[n - 1];
}

double rangeSum(Session& s, int n) {
  if (n == 0) return rowValue(s, kSumRow);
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
  int divisor = n != 0 ? std::abs(n) : std::abs(static_cast<int>(toInt16(rowValue(s, kCountRow))));
  if (divisor == 0 && sum == 0.0) return 0.0;
  return sum / divisor;
}

void clearValueStack(Session& s) {
  s.program.values.slots.fill(0.0);
  rowValue(s, kStackRow) = 0.0;
  rowValue(s, kSumRow) = 0.0;
  rowValue(s, kCountRow) = 0.0;
}

void resetCalculator(Session& s) {
  s.program.values.slots.fill(0.0);
  cutToBuiltins(s.program.symbols);
}

void storeAnswer(Session& s, double v) {
  rowValue(s, kAnswerRow) = v;
}

void pushArgument(Session& s, double v) {
  auto& slots = s.program.arguments.slots;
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
