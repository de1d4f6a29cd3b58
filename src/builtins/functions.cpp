/*
 * Computes the built-in functions of the expression language and finds them by row number.
 * callBuiltin checks the row, then calls the table's function with the last argument as a
 * parameter; functions of more arguments pop the earlier ones from the session's argument stack,
 * the nearest first, so these must have been pushed in order beforehand. Each function ends in
 * give, which writes the result and gives true, or in refuse, which reports the message and gives
 * false with the result left unwritten.
 */
#include "builtins/functions.h"

#include <cmath>
#include <cstdio>

#include "builtins/numeric.h"
#include "builtins/stacks.h"
#include "core/messages.h"
#include "core/report.h"
#include "core/text.h"
#include "session.h"

namespace vantorell {

namespace {

// A rounded constant: DEG(180) gives 3.1415926536, about 1e-11 above pi.
constexpr double kRadiansPerDegree = 0.01745329252;
// Compared after rounding to a whole number: FAC(33.4) is computed as 33!, while FAC(33.5) becomes
// 34 and is refused.
constexpr double kLargestFactorial = 33.0;

bool refuse(Session& s, std::string_view message) {
  reportError(s, ErrorCategory::Function, message);
  return false;
}

bool give(double value, double& result) {
  result = value;
  return true;
}

double truth(bool condition) {
  return condition ? 1.0 : 0.0;
}

// Trigonometric functions, in radians.

bool sinOf(Session&, double a, double& r) {
  return give(std::sin(a), r);
}
bool cosOf(Session&, double a, double& r) {
  return give(std::cos(a), r);
}

bool tanOf(Session& s, double a, double& r) {
  double c = std::cos(a);
  // Only a cosine of exactly 0 is refused; a tiny one still divides and gives a very large
  // tangent.
  if (c == 0.0) return refuse(s, msg::kInfiniteTangent);
  return give(std::sin(a) / c, r);
}

bool arctanOf(Session&, double a, double& r) {
  return give(std::atan(a), r);
}

bool secOf(Session& s, double a, double& r) {
  double c = std::cos(a);
  if (c == 0.0) return refuse(s, msg::kInfiniteSec);
  return give(1.0 / c, r);
}

bool cosecOf(Session& s, double a, double& r) {
  double sine = std::sin(a);
  // sin(0) is exactly 0, so COSEC(0) is refused here, as COT(0) is by the same test below.
  if (sine == 0.0) return refuse(s, msg::kInfiniteCosec);
  return give(1.0 / sine, r);
}

bool cotOf(Session& s, double a, double& r) {
  double sine = std::sin(a);
  if (sine == 0.0) return refuse(s, msg::kInfiniteCot);
  return give(std::cos(a) / sine, r);
}

// Both ends of the domain, -1 and +1, are accepted.
bool arcsinOf(Session& s, double a, double& r) {
  if (std::fabs(a) > 1.0) return refuse(s, msg::kBadArcsin);
  return give(std::asin(a), r);
}

bool arccosOf(Session& s, double a, double& r) {
  if (std::fabs(a) > 1.0) return refuse(s, msg::kBadArccos);
  return give(std::acos(a), r);
}

bool arcsecOf(Session& s, double a, double& r) {
  if (a * a - 1.0 == 0.0) return refuse(s, msg::kBadArcsec);
  return give(std::acos(1.0 / a), r);
}

bool arccosecOf(Session&, double a, double& r) {
  return give(std::asin(1.0 / a), r);
}
bool arccotOf(Session&, double a, double& r) {
  // ARCCOT(0) needs no test: in IEEE arithmetic 1/0 is infinity, whose arctangent is pi/2.
  // Negative arguments give negative angles, so ARCCOT(-1) is -pi/4.
  return give(std::atan(1.0 / a), r);
}
bool degOf(Session&, double a, double& r) {
  return give(a * kRadiansPerDegree, r);
}

// Hyperbolic functions, from the exponential.

bool sinhOf(Session&, double a, double& r) {
  return give((std::exp(a) - std::exp(-a)) / 2.0, r);
}
bool coshOf(Session&, double a, double& r) {
  return give((std::exp(a) + std::exp(-a)) / 2.0, r);
}

bool tanhOf(Session&, double a, double& r) {
  double up = std::exp(a);
  double down = std::exp(-a);
  return give((up - down) / (up + down), r);
}

// Logarithms, roots and other functions of one argument.

bool logOf(Session& s, double a, double& r) {
  // The negated test also refuses a NaN, for which a > 0.0 is false; a plain a <= 0.0 would let it
  // through.
  if (!(a > 0.0)) return refuse(s, msg::kNegativeLog);
  return give(std::log10(a), r);
}

bool lnOf(Session& s, double a, double& r) {
  if (!(a > 0.0)) return refuse(s, msg::kNegativeLn);
  return give(std::log(a), r);
}

bool absOf(Session&, double a, double& r) {
  return give(std::fabs(a), r);
}

bool sqrtOf(Session& s, double a, double& r) {
  if (a < 0.0) return refuse(s, msg::kImaginaryRoot);
  return give(std::sqrt(a), r);
}

bool facOf(Session& s, double a, double& r) {
  double n = roundWhole(a);
  if (n > kLargestFactorial || n < 0.0) {
    // Room for any double written with "%f" (at most 317 characters).
    char message[400];
    // The message is itself the format, so it must keep exactly one conversion, and that for a
    // double.
    std::snprintf(message, sizeof message, msg::kFactorialTooLarge, n);
    return refuse(s, message);
  }
  // Starting from 1 and multiplying from 2 makes FAC(0) and FAC(1) give 1 without a special case;
  // FAC(4) runs through 2, 3 and 4 to 24.
  double product = 1.0;
  for (double m = 2.0; m <= n; m += 1.0) product *= m;
  return give(product, r);
}

bool signOf(Session&, double a, double& r) {
  return give(a > 0.0 ? 1.0 : (a < 0.0 ? -1.0 : 0.0), r);
}

bool notOf(Session&, double a, double& r) {
  return give(truth(a == 0.0), r);
}

bool compOf(Session&, double a, double& r) {
  // The complement is taken in int, to which the 16-bit value is promoted, and then narrowed
  // again: 5 becomes -6 and 0 becomes -1.
  return give(static_cast<double>(static_cast<int16_t>(~toInt16(a))), r);
}

// Functions of two arguments: a from the argument stack, b the last.

bool maxOf(Session& s, double b, double& r) {
  double a = popArgument(s);
  return give(a > b ? a : b, r);
}

bool minOf(Session& s, double b, double& r) {
  double a = popArgument(s);
  return give(a < b ? a : b, r);
}

bool greaterOf(Session& s, double b, double& r) {
  // The popped value is the left operand: for GREATER(7, 3) b is 3 and the pop gives 7, so the
  // result is 1.
  return give(truth(popArgument(s) > b), r);
}
bool lessOf(Session& s, double b, double& r) {
  return give(truth(popArgument(s) < b), r);
}
bool lessEqOf(Session& s, double b, double& r) {
  return give(truth(popArgument(s) <= b), r);
}
bool greatEqOf(Session& s, double b, double& r) {
  return give(truth(popArgument(s) >= b), r);
}
bool equalOf(Session& s, double b, double& r) {
  return give(truth(popArgument(s) == b), r);
}

// ROUND(value, places).
bool roundOf(Session& s, double b, double& r) {
  // The popped value is the number and b the places, the reverse of the order in the call's text.
  // ROUND(2.347, 2) scales to about 234.7, floors 235.2 and gives 2.35.
  return give(roundToPlaces(b, popArgument(s)), r);
}

bool orOf(Session& s, double b, double& r) {
  double a = popArgument(s);
  return give(truth(a != 0.0 || b != 0.0), r);
}

bool andOf(Session& s, double b, double& r) {
  // Popped before the test: inside the && it could be skipped, which would leave the argument on
  // the stack for the next function.
  double a = popArgument(s);
  return give(truth(a != 0.0 && b != 0.0), r);
}

bool eorOf(Session& s, double b, double& r) {
  double a = popArgument(s);
  // Compares truth values, not bits or numbers: EOR(2, 3) has two true arguments and gives 0.
  return give(truth((a != 0.0) != (b != 0.0)), r);
}

// From the smaller argument up to, not including, the larger one.
bool ranOf(Session& s, double b, double& r) {
  double a = popArgument(s);
  double low = a <= b ? a : b;
  // With the smaller argument as the base the order does not matter: RAN(5, 2) has low 2 and span
  // 3, so a draw of 0.5 gives 3.5.
  double span = std::fabs(a - b);
  return give(span * nextRandom(s) + low, r);
}

// IF(t, a, b): a when t is true, else b.
bool ifOf(Session& s, double b, double& r) {
  // Pops run backwards through the list, so a comes off before t. For IF(0, 7, 9) b is 9, a is 7
  // and t is 0, giving 9.
  double a = popArgument(s);
  double t = popArgument(s);
  return give(t != 0.0 ? a : b, r);
}

// Functions on the value stack.

bool averageOf(Session& s, double a, double& r) {
  // The sign is turned because the stack routines count from the oldest value for negative n:
  // AVERAGE(3) is the mean of the three oldest, AVERAGE(0) that of the whole stack. LOOKUP(1)
  // likewise reads the oldest value.
  return give(rangeMean(s, -toInt16(a)), r);
}
bool lookupOf(Session& s, double a, double& r) {
  return give(valueAt(s, -toInt16(a)), r);
}

bool clearOf(Session& s, double, double& r) {
  // Read before the stack is emptied, which sets the sum to 0. The argument is ignored.
  double sum = s.program.values.sum;
  clearValueStack(s);
  return give(sum, r);
}

constexpr BuiltinRow function(std::string_view name, BuiltinFunction compute) {
  return {name, EntryKind::Function, compute};
}

constexpr BuiltinRow value(std::string_view name) {
  return {name, EntryKind::Value, nullptr};
}

}  // namespace

// A row's place is its number, so an entry inserted or moved renumbers those after it. Too few
// entries would still compile, leaving the last rows with an empty name and no function.
constinit const std::array<BuiltinRow, kBuiltinRowCount> kBuiltinRows = {
    function("SIN", sinOf),
    function("COS", cosOf),
    function("TAN", tanOf),
    function("LOG", logOf),
    function("LN", lnOf),
    function("ABS", absOf),
    function("SQRT", sqrtOf),
    function("FAC", facOf),
    value("ANSWER"),
    value("STACK"),
    value("E"),
    value("PI"),
    function("ARCTAN", arctanOf),
    function("SEC", secOf),
    function("COSEC", cosecOf),
    function("COT", cotOf),
    function("ARCSIN", arcsinOf),
    function("ARCCOS", arccosOf),
    function("ARCSEC", arcsecOf),
    function("ARCCOSEC", arccosecOf),
    function("ARCCOT", arccotOf),
    function("SINH", sinhOf),
    function("COSH", coshOf),
    function("TANH", tanhOf),
    function("MAX", maxOf),
    function("MIN", minOf),
    function("GREATER", greaterOf),
    function("LESS", lessOf),
    function("LESSEQ", lessEqOf),
    function("GREATEQ", greatEqOf),
    function("EQUAL", equalOf),
    function("IF", ifOf),
    function("DEG", degOf),
    function("SIGN", signOf),
    function("ROUND", roundOf),
    function("OR", orOf),
    function("AND", andOf),
    function("NOT", notOf),
    function("COMP", compOf),
    function("EOR", eorOf),
    value("SUM"),
    value("COUNT"),
    function("AVERAGE", averageOf),
    function("LOOKUP", lookupOf),
    function("RAN", ranOf),
    function("CLEAR", clearOf),
};

bool callBuiltin(Session& s, int32_t row, double a, double& result) {
  // The range is tested first, so that the table is not indexed outside its bounds; rows 9 to 12,
  // which are values, are then refused for having no function.
  if (row < 1 || row > kBuiltinRowCount || kBuiltinRows[row - 1].compute == nullptr) {
    return refuse(s, msg::kNoSuchFunction);
  }
  return kBuiltinRows[row - 1].compute(s, a, result);
}

}  // namespace vantorell
