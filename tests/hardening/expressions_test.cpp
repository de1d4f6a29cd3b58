// Expression texts that try to exhaust the stack, the symbol table or the
// range of the numbers: each one evaluates to a number or fails cleanly.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "memory_run.h"

namespace vantorell::hardening {
namespace {

std::string repeated(std::string_view piece, size_t count) {
  std::string text;
  text.reserve(piece.size() * count);
  for (size_t i = 0; i < count; ++i) text.append(piece);
  return text;
}

// Each level is closed with one ")", so open must bring exactly one opening parenthesis:
// nested("SIN(", "0", 2) gives SIN(SIN(0)).
std::string nested(std::string_view open, std::string_view inner, size_t depth) {
  return repeated(open, depth) + std::string(inner) + repeated(")", depth);
}

// The texts go a million levels deep through parentheses, function calls, a minus sign, a second
// argument and chained assignments, which nest without any parenthesis. The evaluator has to stop
// at a bound of its own, since a stack overflow would kill the test program instead of failing one
// expectation.
TEST(DeepNesting, FailsWithAReportInsteadOfExhaustingTheStack) {
  const size_t deep = 1000000;
  const std::string texts[] = {
      nested("(", "1", deep),      nested("SIN(", "0", deep), nested("-(", "1", deep),
      nested("MAX(1,", "2", deep), repeated("(", deep),       repeated("A=", deep) + "1",
      repeated("STACK=(", deep),
  };
  for (const std::string& text : texts) {
    Evaluator calc(true);
    // A text can run to seven million characters, so a failure message quotes only the first
    // twelve.
    EXPECT_EQ(calc.eval(text), 0.0) << text.substr(0, 12);
    EXPECT_FALSE(calc.ok) << text.substr(0, 12);
    EXPECT_NE(calc.os.errorText, "") << text.substr(0, 12);
  }
}

TEST(DeepNesting, ModerateDepthStillEvaluates) {
  Evaluator calc;
  EXPECT_EQ(calc.eval(nested("(", "7", 100)), 7);
  EXPECT_TRUE(calc.ok);
  EXPECT_EQ(calc.eval(nested("ABS(", "-7", 50)), 7);
  EXPECT_TRUE(calc.ok);
}

TEST(LongTexts, AreWorkedInLinearTime) {
  Evaluator calc;
  EXPECT_EQ(calc.eval(repeated("1+", 500000) + "1"), 500001);
  EXPECT_TRUE(calc.ok);
  // Each group closes before the next one opens, so the depth stays at one while the count of
  // stacked values reaches 100000. A comma list yields its last expression.
  EXPECT_EQ(calc.eval(repeated("(STACK=1),", 100000) + "COUNT"), 100000);
  EXPECT_TRUE(calc.ok);
}

TEST(SymbolTable, FullTableIsReportedAndKeepsWhatItHolds) {
  Evaluator calc(true);
  int assigned = 0;
  for (int i = 0; i < 1000; ++i) {
    std::string number = std::to_string(i);
    calc.eval(std::string(1, 'V').append(number).append("=").append(number));
    if (calc.ok) ++assigned;
  }
  EXPECT_GT(assigned, 0);
  EXPECT_LT(assigned, 1000);
  EXPECT_NE(calc.os.errorText.find("Table Full"), std::string::npos);
  // The names are accepted in order until the table is full, so the last one held is V(assigned -
  // 1): with 100 accepted, V0+V99 gives 0 + 99. Reading them must still work after the refusals.
  EXPECT_EQ(calc.eval(std::string("V0+V").append(std::to_string(assigned - 1))), assigned - 1);
  EXPECT_TRUE(calc.ok);
}

// Values at and beyond the ends of the number range reach every conversion
// to an integer (the bit operators, FAC, ROUND, LOOKUP, AVERAGE, RAN); under
// the sanitizers any conversion out of range aborts the test.
TEST(NumberRange, ExtremeValuesGiveNumbersOrCleanFailures) {
  const std::string huge(400, '9');                       // beyond the range: infinity
  const std::string big = "99999999999999999999";         // beyond every integer type
  const std::string nan = "(" + huge + "-" + huge + ")";  // infinity minus infinity
  const std::string texts[] = {
      huge,
      big + "|0",
      "-" + big + "&1",
      huge + "|" + huge,
      nan + "|1",
      "COMP(" + huge + ")",
      "COMP(" + nan + ")",
      "FAC(" + big + ")",
      "FAC(" + nan + ")",
      "FAC(-" + big + ")",
      "ROUND(1," + big + ")",
      "ROUND(" + big + ",-" + big + ")",
      "ROUND(" + nan + "," + nan + ")",
      "RAN(0," + huge + ")",
      "RAN(-" + huge + "," + huge + ")",
      "RAN(" + nan + ",1)",
      "STACK=1,STACK=2,LOOKUP(" + big + ")",
      "STACK=1,LOOKUP(-" + big + ")",
      "LOOKUP(" + nan + ")",
      "AVERAGE(" + big + ")",
      "AVERAGE(-" + huge + ")",
      "AVERAGE(" + nan + ")",
      "COUNT=" + big + ",AVERAGE(0)",
      "COUNT=" + nan + ",SUM=1,AVERAGE(0)",
      big + "\\3",
      "7\\" + big,
      nan + "\\" + nan,
      "2^" + big,
      "2^-" + big,
      "SIN(" + huge + ")",
      "TAN(" + nan + ")",
      "SINH(" + big + ")",
      "TANH(" + huge + ")",
      "ARCSEC(0)",
      "ARCCOSEC(0.5)",
      "DEG(" + huge + ")",
      "IF(" + nan + ",1,2)",
      "EQUAL(" + nan + "," + nan + ")",
      "SIGN(" + nan + ")",
      "NOT(" + nan + ")",
      "CLEAR(" + huge + ")",
  };
  // A successful evaluation may give any value, even infinity or NaN; a failed one must return 0.
  // A new evaluator for each text and pass keeps stacked values and assignments to COUNT from
  // reaching the next text.
  for (const std::string& text : texts) {
    for (bool finalPass : {false, true}) {
      Evaluator calc(finalPass);
      double value = calc.eval(text);
      if (!calc.ok) {
        EXPECT_EQ(value, 0.0) << text;
      }
    }
  }
  Evaluator calc;
  // The | operator holds its operand to the signed 16-bit range, so twenty nines become 32767,
  // while a bare number beyond the range of a double turns into infinity.
  EXPECT_EQ(calc.eval(big + "|0"), 32767);
  EXPECT_TRUE(std::isinf(calc.eval(huge)));
}

TEST(NumberRange, NulEndsTheText) {
  Evaluator calc;
  // The explicit length keeps the characters after the NUL, where a plain literal would end. If
  // the NUL were merely skipped, 2+3*100 would give 302.
  EXPECT_EQ(calc.eval(std::string("2+3\0*100", 8)), 5);
  EXPECT_TRUE(calc.ok);
}

}  // namespace
}  // namespace vantorell::hardening
