/*
 * Checks built-in functions for their value, their error text and what they leave on the stacks.
 * Most tests hand an expression to a Calculator, which keeps ok, the errors and the program state;
 * others call callBuiltin with a row number and the last argument. Both ways meet in the argument
 * stack, where a comma pushes the earlier arguments and the function pops those it needs. That
 * stack outlives an evaluation, so independent cases get a new Calculator, while tests of
 * leftovers keep one.
 */
#include "builtins/functions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "../expr/calculator.h"
#include "builtins/stacks.h"

namespace vantorell {
namespace {

using testing::Calculator;
using testing::g;
using testing::report;

TEST(Functions, ExactResults) {
  const std::pair<const char*, double> cases[] = {
      {"SQRT(0)", 0},
      {"SQRT(16)", 4},
      {"ABS(-2)", 2},
      {"SIGN(-0)", 0},
      {"SIGN(-3)", -1},
      {"SIGN(0.001)", 1},
      {"NOT(0)", 1},
      {"NOT(-0)", 1},
      {"NOT(0.1)", 0},
      {"COMP(5)", -6},
      {"COMP(-1)", 0},
      {"COMP(2.9)", -3},
      {"COMP(40000)", 25535},
      {"COMP(70000)", -32768},
      {"COMP(0.5)", -1},
      {"FAC(0)", 1},
      {"FAC(1)", 1},
      {"FAC(2.5)", 6},
      {"FAC(-0.7)", 1},
      {"FAC(5)", 120},
      {"FAC(33.4)", 8.683317618811886e36},
      {"MAX(4,7)", 7},
      {"MAX(7,4)", 7},
      {"MIN(4,7)", 4},
      {"MIN(7,4)", 4},
      {"GREATER(2,1)", 1},
      {"GREATER(1,1)", 0},
      {"LESS(1,2)", 1},
      {"LESS(2,1)", 0},
      {"LESSEQ(1,1)", 1},
      {"LESSEQ(2,1)", 0},
      {"GREATEQ(0,-0)", 1},
      {"GREATEQ(-1,0)", 0},
      {"EQUAL(0,-0)", 1},
      {"EQUAL(1,1.0000001)", 0},
      {"IF(1,2,3)", 2},
      {"IF(0,2,3)", 3},
      {"IF(0.0001,2,3)", 2},
      {"IF(-0,2,3)", 3},
      {"OR(0,0)", 0},
      {"OR(0,2)", 1},
      {"OR(-3,0)", 1},
      {"AND(1,2)", 1},
      {"AND(1,0)", 0},
      {"AND(0,1)", 0},
      {"EOR(1,1)", 0},
      {"EOR(0,3)", 1},
      {"EOR(3,0)", 1},
      {"EOR(0,0)", 0},
      {"RAN(5,5)", 5},
      {"ROUND(2.5,0)", 3},
      {"ROUND(-2.5,0)", -2},
      {"ROUND(2.4999,0.9)", 2},
      {"SIN(0)", 0},
      {"COS(0)", 1},
      {"LOG(100)", 2},
      {"LN(1)", 0},
      {"DEG(0)", 0},
      {"DEG(1)", 0.01745329252},
      {"SIN(1,2)", std::sin(2.0)},
      {"SINH(0)", 0},
      {"COSH(0)", 1},
      {"TANH(0)", 0},
      {"ARCSIN(0)", 0},
      {"ARCCOS(1)", 0},
      {"ARCTAN(0)", 0},
      {"CLEAR(7)", 0},
  };
  for (const auto& [text, expected] : cases) {
    Calculator calc;
    EXPECT_EQ(calc.eval(text), expected) << text;
    EXPECT_TRUE(calc.ok) << text;
  }
}

// These results carry rounding error, so their short text from g is compared. The calculator's PI
// lies about 4.1e-10 above the true value, which makes SIN(PI) a tiny negative number and
// TAN(PI/2) a huge negative one. A result of nan or inf is no refusal: ARCSEC(0.5) and COSH(1000)
// leave ok true.
TEST(Functions, RoundedResults) {
  const std::pair<const char*, const char*> cases[] = {
      {"SIN(PI/2)", "1"},
      {"SIN(PI)", "-4.10207e-10"},
      {"COS(PI)", "-1"},
      {"TAN(PI/4)", "1"},
      {"TAN(PI/2)", "-4.87559e+09"},
      {"SEC(PI)", "-1"},
      {"COSEC(PI/2)", "1"},
      {"COT(PI/4)", "1"},
      {"ARCTAN(1)", "0.785398"},
      {"ARCSIN(1)", "1.5708"},
      {"ARCSIN(-1)", "-1.5708"},
      {"ARCCOS(-1)", "3.14159"},
      {"ARCCOS(0.5)", "1.0472"},
      {"ARCSEC(2)", "1.0472"},
      {"ARCSEC(-2)", "2.0944"},
      {"ARCCOSEC(2)", "0.523599"},
      {"ARCCOT(2)", "0.463648"},
      {"ARCCOT(0)", "1.5708"},
      {"ARCSEC(0.5)", "nan"},
      {"SINH(1)", "1.1752"},
      {"COSH(1)", "1.54308"},
      {"TANH(1)", "0.761594"},
      {"SINH(-1)", "-1.1752"},
      {"COSH(1000)", "inf"},
      {"LN(E)", "1"},
      {"LOG(2)", "0.30103"},
      {"SQRT(2)", "1.41421"},
      {"DEG(180)", "3.14159"},
      {"ROUND(2.675,2)", "2.68"},
      {"ROUND(1234.5678,-2)", "1200"},
  };
  for (const auto& [text, expected] : cases) {
    Calculator calc;
    EXPECT_EQ(g(calc.eval(text)), expected) << text;
    EXPECT_TRUE(calc.ok) << text;
  }
  Calculator calc;
  char text[40];
  std::snprintf(text, sizeof text, "%.16g", calc.eval("FAC(33)"));
  EXPECT_STREQ(text, "8.683317618811886e+36");
}

// Messages are matched byte for byte, blanks and spelling included. FAC quotes the whole number it
// arrived at, not its argument: 33.5 is reported as 34 and -1.5 as -1.
TEST(Functions, Refusals) {
  const std::pair<const char*, std::string> cases[] = {
      {"COSEC(0)", " Infinite COSEC "},
      {"COSEC(-0)", " Infinite COSEC "},
      {"COT(0)", " Infinite COT "},
      {"LOG(0)", "Negative logs are undefined "},
      {"LOG(-1)", "Negative logs are undefined "},
      {"LN(0)", "Negative LNs are undefined "},
      {"LN(-0.0000001)", "Negative LNs are undefined "},
      {"SQRT(-0.000000001)", "Imaginary/complex root"},
      {"FAC(33.5)", "Cannot calculate factorials over 33, this is 34.000000"},
      {"FAC(40)", "Cannot calculate factorials over 33, this is 40.000000"},
      {"FAC(-1)", "Cannot calculate factorials over 33, this is -1.000000"},
      {"FAC(-1.5)", "Cannot calculate factorials over 33, this is -1.000000"},
      {"ARCSIN(1.0000001)", " undefined or infinte ARCSIN"},
      {"ARCSIN(-1.0000001)", " undefined or infinte ARCSIN"},
      {"ARCCOS(2)", " undefined or infinite ARCCOS"},
      {"ARCCOS(-1.5)", " undefined or infinite ARCCOS"},
      {"ARCSEC(1)", " undefined ARCSEC "},
      {"ARCSEC(-1)", " undefined ARCSEC "},
  };
  for (const auto& [text, message] : cases) {
    Calculator calc;
    EXPECT_EQ(calc.reports(text), report("Function Error:-\n", message)) << text;
    EXPECT_FALSE(calc.ok) << text;
    EXPECT_EQ(calc.s.program.currentCategory, ErrorCategory::Function) << text;
    EXPECT_FALSE(calc.s.program.retryAllowed) << text;
  }
}

// "%f" of a large number runs to hundreds of digits; the message keeps them all.
TEST(Functions, HugeFactorialArgumentIsReportedWhole) {
  Calculator calc;
  std::string errors = calc.reports("FAC(10^300)");
  // head ends with the first seven of 301 digits, which leaves 294 before tail. Those are counted
  // but not compared with a fixed text, since a double of this size need not print as a one
  // followed by zeros.
  const std::string head = "Function Error:-\nCannot calculate factorials over 33, this is 1000000";
  const std::string tail = ".000000\non line:-\nthe line\n";
  const size_t added = errors.find("vantorell: ");
  ASSERT_EQ(added, head.size() + 294 + tail.size());  // 301 digits in all
  EXPECT_EQ(errors.substr(0, head.size()), head);
  EXPECT_EQ(errors.substr(head.size() + 294, tail.size()), tail);
  // The added line repeats the message whole.
  const size_t start = head.find("Cannot");
  const std::string message = errors.substr(start, errors.find("\non line:-") - start);
  EXPECT_EQ(errors.substr(added), "vantorell: Function: " + message + "\n");
}

// When the argument fails, the function adds no message of its own: SQRT(1/0) reports just the
// division. SIN Y gives two reports, the illegal symbol and then the missing parenthesis. SIN(1
// fails without any text, so ok has to be checked beside the errors.
TEST(Functions, ArgumentErrorsComeFromTheParenthesis) {
  const std::string openMissing = report("", " ( missing ");
  const std::string illegal = report("Symbol Error:-\n", "Illegal symbol ") + openMissing;
  const std::pair<const char*, std::string> cases[] = {
      {"SIN 1", openMissing},
      {"SIN", openMissing},
      {"SIN Y", illegal},
      {"SIN #", illegal},
      {"SIN(1", ""},
      {"SIN(1 2)", report("Maths Error:-\n", "')' missing")},
      {"SQRT(1/0)", report("Maths Error:-\n", "division by zero ")},
  };
  for (const auto& [text, errors] : cases) {
    Calculator calc;
    EXPECT_EQ(calc.reports(text), errors) << text;
    EXPECT_FALSE(calc.ok) << text;
  }
}

// Row numbers start at 1, so index 0 is row 1, and 0 means no such name. callBuiltin refuses row
// 0, so a misspelt name fails its test instead of running another function.
int32_t builtinRow(std::string_view name) {
  for (size_t i = 0; i < kBuiltinRows.size(); ++i) {
    if (kBuiltinRows[i].name == name) return static_cast<int32_t>(i) + 1;
  }
  return 0;
}

TEST(BuiltinTable, FortyFunctionsAndSixValues) {
  int functions = 0;
  for (const BuiltinRow& row : kBuiltinRows) {
    EXPECT_EQ(row.kind == EntryKind::Function, row.compute != nullptr) << row.name;
    // The lookup stops at the first match, so a second row of the same name would get the earlier
    // row's number and fail here.
    EXPECT_EQ(builtinRow(row.name), &row - kBuiltinRows.data() + 1) << row.name;  // names unique
    if (row.kind == EntryKind::Function) ++functions;
  }
  EXPECT_EQ(functions, 40);
}

// The functions take values: the last argument directly, earlier ones from
// the argument stack, oldest pushed first.
TEST(BuiltinTable, FunctionsOfValues) {
  struct Call {
    const char* name;
    std::vector<double> earlier;
    double last;
    double expected;
  };
  const Call calls[] = {
      {"SQRT", {}, 16, 4},  {"ABS", {}, -2.5, 2.5}, {"MAX", {4}, 7, 7},     {"MIN", {4}, 7, 4},
      {"IF", {1, 2}, 3, 2}, {"IF", {0, 2}, 3, 3},   {"ROUND", {2.5}, 0, 3}, {"LESS", {1}, 2, 1},
      {"EOR", {1}, 1, 0},   {"FAC", {}, 5, 120},    {"NOT", {}, 0, 1},      {"COMP", {}, 5, -6},
  };
  for (const Call& c : calls) {
    Calculator calc;
    for (double v : c.earlier) pushArgument(calc.s, v);
    // No case expects 99, so a function that reports success without writing its result is caught.
    double result = 99.0;
    EXPECT_TRUE(callBuiltin(calc.s, builtinRow(c.name), c.last, result)) << c.name;
    EXPECT_EQ(result, c.expected) << c.name;
    EXPECT_EQ(popArgument(calc.s), 0) << c.name;  // every earlier argument taken
  }
}

TEST(BuiltinTable, ClearGivesTheValueStacksSum) {
  Calculator calc;
  pushValue(calc.s, 2);
  pushValue(calc.s, 5);
  double result = 0.0;
  EXPECT_TRUE(callBuiltin(calc.s, builtinRow("CLEAR"), 0, result));
  EXPECT_EQ(result, 7);
  EXPECT_EQ(calc.s.program.values.count, 0);
}

TEST(Functions, RowWithoutAFunctionIsReported) {
  // Zero, two rows that hold values instead of functions, and the first number past the table.
  for (int row : {0, kAnswerRow, kSumRow, kBuiltinRowCount + 1}) {
    Calculator calc;
    calc.s.enterPass(Pass::Three);
    double result = 99.0;
    EXPECT_FALSE(callBuiltin(calc.s, row, 1.0, result)) << row;
    EXPECT_EQ(result, 99.0) << row;
    EXPECT_EQ(calc.os.errorText,
              report("Function Error:-\n", " Olmo Vizuv You've done something wrong "))
        << row;
  }
}

TEST(Functions, RefusalLeavesTheResultAlone) {
  Calculator calc;
  double result = 99.0;
  // The row is given by number and so depends on the table's order; if rows move, this must still
  // point at a function that refuses -1.
  EXPECT_FALSE(callBuiltin(calc.s, 7, -1.0, result));  // SQRT
  EXPECT_EQ(result, 99.0);
}

TEST(Functions, EarlierArgumentsComeFromTheArgumentStack) {
  Calculator calc;
  EXPECT_EQ(calc.eval("SIN(1,2)"), std::sin(2.0));
  EXPECT_EQ(calc.eval("MAX(-5)"), 1);  // takes the 1 that SIN left
  EXPECT_EQ(calc.eval("MAX(-5)"), 0);  // now the stack is empty
  // Pushes 1 and 2, then pops the 2 to compare with 3; the 1 left behind is what MIN(5) takes
  // next.
  EXPECT_EQ(calc.eval("MAX(1,2,3)"), 3);
  EXPECT_EQ(calc.eval("MIN(5)"), 1);
  EXPECT_EQ(calc.eval("IF(1,5,0)*10+IF(0,5,7)"), 57);
  EXPECT_EQ(g(calc.eval("ROUND(3.14159,2)")), "3.14");  // value first, then places
}

TEST(Functions, ListLongerThanTheArgumentStackLosesItsFirstValues) {
  Calculator calc;
  // Eleven values go into ten slots, so the 1 drops out; MIN pops 11 and compares it with 12. The
  // calls with one argument then take 10 down to 2.
  EXPECT_EQ(calc.eval("MIN(1,2,3,4,5,6,7,8,9,10,11,12)"), 11);
  for (int left = 10; left >= 2; --left) EXPECT_EQ(calc.eval("MIN(100)"), left);
  EXPECT_EQ(calc.eval("MIN(100)"), 0);  // the 1 was pushed out
}

TEST(Functions, FailedArgumentTakesNothing) {
  Calculator calc;
  calc.eval("MAX(4,1/0)");  // the comma's right operand fails: nothing pushed
  EXPECT_EQ(calc.s.program.arguments.at(1), 0);
  // The first comma pushes 4 once its right operand 5 is known; the second does not push 5,
  // because 1/0 fails. at(1) is the newest value.
  calc.eval("MAX(4,5,1/0)");
  EXPECT_EQ(calc.s.program.arguments.at(1), 4);
  calc.eval("MAX(7,8");
  EXPECT_EQ(calc.s.program.arguments.at(1), 7);
  EXPECT_EQ(calc.s.program.arguments.at(2), 4);
}

TEST(Functions, RandomNumbersComeFromTheGenerator) {
  Calculator calc;
  calc.s.program.random.randomState = 1;
  // The state is multiplied by 125 for a call and divided by 2796203: 1, 125, 15625, 1953125. The
  // order of the two bounds makes no difference to the result.
  EXPECT_EQ(calc.eval("RAN(7,1)"), 6.0 * (125.0 / 2796203.0) + 1.0);
  EXPECT_EQ(calc.eval("RAN(1,7)"), 6.0 * (15625.0 / 2796203.0) + 1.0);
  EXPECT_EQ(calc.s.program.random.randomState, 15625);
  calc.eval("RAN(3,3)");
  EXPECT_EQ(calc.s.program.random.randomState, 1953125);  // consumed even when a equals b
  // The next product, 244140625, exceeds the divisor, so results below 7 also show that the state
  // is reduced before it is divided.
  for (int i = 0; i < 200; ++i) {
    double r = calc.eval("RAN(7,1)");
    EXPECT_GE(r, 1.0);
    EXPECT_LT(r, 7.0);
  }
}

}  // namespace
}  // namespace vantorell
