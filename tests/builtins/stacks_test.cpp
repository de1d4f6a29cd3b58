/*
 * Checks the value stack behind STACK, SUM, COUNT, LOOKUP and AVERAGE, and the smaller argument
 * stack, both through expressions and through direct calls on the same state. Assigning to STACK
 * pushes and reading it pops, so the order of evaluations within a test matters. SUM and COUNT are
 * kept as numbers beside the slots and can be assigned, so they may disagree with what the slots
 * hold.
 */
#include "builtins/stacks.h"

#include <gtest/gtest.h>

#include <string>

#include "../expr/calculator.h"

namespace vantorell {
namespace {

using testing::Calculator;

struct ThreePushed : ::testing::Test {
  Calculator calc;
  void SetUp() override {
    calc.eval("STACK=1");
    calc.eval("STACK=2");
    calc.eval("STACK=3");
  }
};

// Positive positions count from the oldest value, negative ones from the newest, and fractions are
// dropped. AVERAGE(-2) is (2+3)/2, and AVERAGE(5) divides the whole sum by the 5 asked for: 6/5 =
// 1.2. None of these reads pops, so the cases can share one stack.
TEST_F(ThreePushed, LookupAndAverage) {
  const std::pair<const char*, double> cases[] = {
      {"LOOKUP(1)", 1},    {"LOOKUP(3)", 3},     {"LOOKUP(-1)", 3},    {"LOOKUP(-3)", 1},
      {"LOOKUP(2.9)", 2},  {"LOOKUP(4)", 0},     {"LOOKUP(5)", 0},     {"LOOKUP(0)", 0},
      {"LOOKUP(-48)", 0},  {"AVERAGE(2)", 1.5},  {"AVERAGE(-2)", 2.5}, {"AVERAGE(0)", 2},
      {"AVERAGE(5)", 1.2}, {"AVERAGE(-5)", 1.2}, {"SUM", 6},           {"COUNT", 3},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(calc.eval(text), expected) << text;
}

TEST_F(ThreePushed, ReadingPastTheBottom) {
  for (double expected : {3, 2, 1, 0}) EXPECT_EQ(calc.eval("STACK"), expected);
  EXPECT_EQ(calc.eval("SUM"), 0);
  EXPECT_EQ(calc.eval("COUNT"), -1);
}

TEST_F(ThreePushed, ClearGivesTheSumAndEmptiesTheStack) {
  EXPECT_EQ(calc.eval("CLEAR(0)"), 6);
  EXPECT_EQ(calc.eval("SUM"), 0);
  // COUNT has to be read before STACK, because a pop from the empty stack would take it to -1.
  EXPECT_EQ(calc.eval("COUNT"), 0);
  EXPECT_EQ(calc.eval("STACK"), 0);
  EXPECT_EQ(calc.eval("LOOKUP(-2)"), 0);
}

TEST_F(ThreePushed, AssignedCountSteersPositionsAndMeans) {
  // The slots still hold 1, 2, 3 and SUM is still 6. Position 1 of 2 is now the second value from
  // the top, which is 2, and the mean becomes 6/2.
  calc.eval("COUNT=2");
  EXPECT_EQ(calc.eval("LOOKUP(1)"), 2);  // the oldest of two values
  EXPECT_EQ(calc.eval("AVERAGE(0)"), 3);
  calc.eval("SUM=0");
  calc.eval("COUNT=0");
  EXPECT_EQ(calc.eval("AVERAGE(0)"), 0);
}

TEST(ValueStack, HoldsFortyEightValues) {
  Calculator calc;
  for (int i = 1; i <= 48; ++i) pushValue(calc.s, i);
  for (int i = 48; i >= 1; --i) EXPECT_EQ(popValue(calc.s), i);
  EXPECT_EQ(calc.eval("COUNT"), 0);

  for (int i = 1; i <= 49; ++i) pushValue(calc.s, i);
  EXPECT_EQ(calc.eval("COUNT"), 49);
  EXPECT_EQ(calc.eval("SUM"), 49 * 50 / 2);
  // A position becomes a depth from the top: 49 - 3 + 1 = 47 for LOOKUP(3), the deepest that
  // lookups reach. Pops reach one further, so the 2 still comes out below.
  EXPECT_EQ(calc.eval("LOOKUP(1)"), 0);  // position 49: beyond reach
  EXPECT_EQ(calc.eval("LOOKUP(2)"), 0);  // position 48: slot 47, out of reach
  EXPECT_EQ(calc.eval("LOOKUP(3)"), 3);
  EXPECT_EQ(valueAt(calc.s, 47), 3);
  for (int i = 49; i >= 2; --i) EXPECT_EQ(popValue(calc.s), i);
  EXPECT_EQ(popValue(calc.s), 0);  // the first value was lost
}

TEST(ValueStack, RangeSumsRunOverPositions) {
  Calculator calc;
  for (double v : {1.0, 10.0, 100.0}) pushValue(calc.s, v);
  // The sign works the other way round from AVERAGE's: 2 adds the newest two values (10 + 100), -2
  // the oldest two (1 + 10).
  EXPECT_EQ(rangeSum(calc.s, 2), 110);
  EXPECT_EQ(rangeSum(calc.s, -2), 11);
  EXPECT_EQ(rangeSum(calc.s, 0), 111);
  EXPECT_EQ(rangeMean(calc.s, 4), 111.0 / 4);
}

TEST(ValueStack, ClearedAtEveryPassButAnswerAndArgumentsStay) {
  Calculator calc;
  calc.eval("STACK=5");
  calc.eval("1,2");
  clearValueStack(calc.s);
  EXPECT_EQ(calc.eval("SUM+COUNT+LOOKUP(1)"), 0);
  EXPECT_EQ(calc.eval("STACK"), 0);
  EXPECT_EQ(popArgument(calc.s), 1);
  calc.eval("7");
  clearValueStack(calc.s);
  EXPECT_EQ(calc.eval("ANSWER"), 7);
}

// A clear after any pushes, also after an earlier clear, leaves every slot empty.
TEST(ValueStack, EveryClearEmptiesTheSlots) {
  Calculator calc;
  for (int round = 0; round < 3; ++round) {
    for (double v : {1.0, 2.0, 3.0}) pushValue(calc.s, v);
    clearValueStack(calc.s);
    for (int n = 1; n <= kValueSlots; ++n) EXPECT_EQ(valueAt(calc.s, n), 0) << round << ' ' << n;
  }
}

// STACK, SUM, COUNT and ANSWER are read and assigned where the value stack
// keeps them.
TEST(ValueStack, KeepsTheRowsOfItsNames) {
  struct Row {
    const char* name;
    double ValueStack::*member;
  };
  const Row rows[] = {
      {"SUM", &ValueStack::sum}, {"COUNT", &ValueStack::count}, {"ANSWER", &ValueStack::answer}};
  for (const Row& row : rows) {
    Calculator calc;
    calc.s.program.values.*row.member = 42;
    EXPECT_EQ(calc.eval(row.name), 42) << row.name;
    std::string assignment = "(";
    // The 7 after the comma makes the evaluation's value differ from the assigned -3, so the two
    // writes to ANSWER can be told apart.
    calc.eval(assignment.append(row.name).append("=-3),7"));
    // ANSWER then takes the evaluation's value.
    EXPECT_EQ(calc.s.program.values.*row.member, row.member == &ValueStack::answer ? 7 : -3)
        << row.name;
  }
  Calculator calc;
  calc.eval("STACK=8");
  EXPECT_EQ(calc.s.program.values.stack.at(1), 8);
  calc.s.program.values.stack.replaceTop(9);
  EXPECT_EQ(calc.eval("STACK"), 9);
}

TEST(ArgumentStack, TenSlots) {
  Calculator calc;
  for (int i = 1; i <= 11; ++i) pushArgument(calc.s, i);
  for (int i = 11; i >= 2; --i) EXPECT_EQ(popArgument(calc.s), i);
  EXPECT_EQ(popArgument(calc.s), 0);
  EXPECT_EQ(popArgument(calc.s), 0);
}

}  // namespace
}  // namespace vantorell
