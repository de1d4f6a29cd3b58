// The value stack reached through STACK, with the aggregates SUM, COUNT and
// ANSWER that the symbol table's rows of those names stand for, and the
// argument stack of comma lists.
#pragma once

#include <array>

namespace vantorell {

struct Session;

inline constexpr int kValueSlots = 47;  // below the top
inline constexpr int kArgumentSlots = 10;

struct ValueStack {
  double top = 0.0;                         // what STACK reads and assignments to it replace
  double sum = 0.0;                         // SUM
  double count = 0.0;                       // COUNT
  double answer = 0.0;                      // ANSWER, the value of the last successful evaluation
  std::array<double, kValueSlots> slots{};  // slots 1 to 47 at 0 to 46, slot 1 just below the top
  // Only a push puts values into the slots: without one since they were last
  // zeroed, an empty stack needs no clearing.
  bool slotsUsed = false;
};

struct ArgumentStack {
  std::array<double, kArgumentSlots + 1> slots{};  // slots 1 to 10, slot 1 the top
};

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
