// The value stack reached through STACK, with the aggregates SUM, COUNT and
// ANSWER that the symbol table's rows of those names stand for, and the
// argument stack of comma lists.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>

namespace vantorell {

struct Session;

inline constexpr int kValueSlots = 47;  // below the top
inline constexpr int kArgumentSlots = 10;

// Depth values, position 1 the top. A push moves every value one position
// down and loses the one at the bottom; a pop moves them up and leaves 0 at
// the bottom.
template <int Depth>
class ShiftStack {
 public:
  void push(double v) {
    std::copy_backward(values_.begin(), values_.end() - 1, values_.end());
    values_[0] = v;
  }
  double pop() {
    const double top = values_[0];
    std::copy(values_.begin() + 1, values_.end(), values_.begin());
    values_.back() = 0.0;
    return top;
  }
  // Position n, from 1 to Depth.
  double at(int n) const { return values_[static_cast<size_t>(n - 1)]; }
  void replaceTop(double v) { values_[0] = v; }
  void clear() { values_ = {}; }

 private:
  std::array<double, Depth> values_{};
};

// The value stack that STACK reads and an assignment to STACK pushes, with
// the aggregates SUM, COUNT and ANSWER.
struct ValueStack {
  ShiftStack<kValueSlots + 1> stack;  // the top and the slots below it
  double sum = 0.0;                   // SUM
  double count = 0.0;                 // COUNT
  double answer = 0.0;                // ANSWER, the value of the last successful evaluation
};

using ArgumentStack = ShiftStack<kArgumentSlots>;

// Pushes v: the old top moves into slot 1 and the value in slot 47 is lost.
// SUM and COUNT follow.
void pushValue(Session& s, double v);
// Takes the top off (0 from an empty stack); SUM and COUNT follow.
double popValue(Session& s);

// Position n counted from the top (1 is the top); a negative n counts from
// the oldest of COUNT values (-1 is the oldest). Outside 1 to 47 gives 0.
double valueAt(Session& s, int n);
// The sum over the n newest (n > 0) or -n oldest (n < 0) positions; SUM for 0.
double rangeSum(Session& s, int n);
// rangeSum divided by |n|, or by |COUNT| for n = 0; 0 for an empty range.
double rangeMean(Session& s, int n);

// Empties the value stack and sets SUM and COUNT to 0; ANSWER stays.
void clearValueStack(Session& s);

// Pushes v onto the argument stack, losing the value in slot 10.
void pushArgument(Session& s, double v);
// Takes slot 1 off (0 from an empty stack).
double popArgument(Session& s);

}  // namespace vantorell
