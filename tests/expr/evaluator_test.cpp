/*
 * Evaluates expression texts on a Calculator and checks the value, the success flag, the reports
 * and what stays behind in variables and on the argument stack. The tables take a fresh Calculator
 * for each case, so nothing carries over between cases; tests of what outlives an evaluation use
 * one Calculator for several texts. eval works in the current pass, while reports first moves to
 * pass 3 and clears the error text, so what it returns belongs to its own text alone.
 */
#include "expr/evaluator.h"

#include <gtest/gtest.h>

#include <string>

#include "calculator.h"

namespace vantorell {
namespace {

using testing::Calculator;
using testing::g;
using testing::report;

// The value is compared as a double without tolerance, so only texts with an exactly reproducible
// result belong in this table.
struct Exact {
  const char* text;
  double value;
};

TEST(Operators, ExactResults) {
  // The operators | and & bind alike, from left to right, and weaker than the sums around them:
  // "5|2&3" is 7&3 = 3, and "1+2|4*2" is 3|8 = 11. They cut fractions towards zero and work on
  // 16-bit signed values: 40000 becomes 40000 - 65536 = -25536, yet 70000 becomes 32767, not the
  // wrapped 4464. A list has the value of its last item, and text that cannot continue a complete
  // expression, as in "2 3", ends it without failure.
  const Exact cases[] = {
      {"1+2*3", 7},       {"(1+2)*3", 9},      {"10-4-3", 3},       {"100/10/5", 2},
      {"-2*3", -6},       {"+5", 5},           {"-1+2", 1},         {"2*(-3)", -6},
      {"1,-3", -3},       {"0/5", 0},          {"5|2", 7},          {"6&3", 2},
      {"5|2&3", 3},       {"1+1|4", 6},        {"3.9|0", 3},        {"-3.9|0", -3},
      {"-1|0", -1},       {"40000|0", -25536}, {"70000&-1", 32767}, {"7.5\\2", 1.5},
      {"7\\(-1)", 0},     {"2 3", 2},          {"2(3)", 2},         {"4 'note", 4},
      {"2)", 2},          {"(((1)))", 1},      {"1,2", 2},          {"2=3", 2},
      {" \t 2+3", 5},     {"2  +  3", 5},      {"(2)+(3)*(4)", 14}, {"-(2+3)", -5},
      {"(5,6)|(1,2)", 6}, {"1+2,3+4", 7},      {"-2*3+1", -5},      {"2*3-4*5", -14},
      {"1+2*3-4/2", 5},   {"-3+2*2", 1},       {"1+2|4*2", 11},     {"2*3|1", 7},
      {"-6/3-1", -3},     {"8/2/2*3", 6},      {"1-2-3,4-5", -1},   {"-1-2", -3},
  };
  for (const Exact& c : cases) {
    Calculator calc;
    EXPECT_EQ(calc.eval(c.text), c.value) << c.text;
    EXPECT_TRUE(calc.ok) << c.text;
  }
}

// Power and modulus carry the rounding of exp/ln and of the division.
TEST(Operators, RoundedResults) {
  // Comparing the %g text, six significant digits, hides the rounding. Powers group from the left,
  // so "2^3^2" is 8^2 = 64 and not 512, and a leading sign applies after the power, so "-2^2" is
  // -4. A modulus takes the sign of its left operand: "(-7)\3" is -1 and "7\(-3)" is 1.
  const std::pair<const char*, const char*> cases[] = {
      {"2^3^2", "64"},     {"2^3*2", "16"},  {"-2^2", "-4"},    {"2^0.5", "1.41421"},
      {"2^(-1)", "0.5"},   {"7\\3", "1"},    {"(-7)\\3", "-1"}, {"7\\(-3)", "1"},
      {"7\\2.5", "2"},     {"10\\0.5", "0"}, {"-7\\0.5", "-0"}, {"9^0.5*2", "6"},
      {"-2^2*3+1", "-11"}, {"1,-2^2", "-4"}, {"2*3^2+1", "19"}, {"1+2^3*2", "17"},
  };
  for (const auto& [text, expected] : cases) {
    Calculator calc;
    EXPECT_EQ(g(calc.eval(text)), expected) << text;
    EXPECT_TRUE(calc.ok) << text;
  }
}

// The errors are the whole error text of one evaluation, so a second, unexpected report also fails
// the case. The category is the one the program holds afterwards.
struct Refusal {
  const char* text;
  std::string errors;
  ErrorCategory category;
};

TEST(Operators, RefusalsReportInTheRightCategory) {
  const std::string openMissing = report("", " ( missing ");
  // An illegal character where an operand is due makes two reports: the symbol itself, then the
  // operand that never came. The second has no heading, which is why these cases end as Unheaded.
  const std::string illegal = report("Symbol Error:-\n", "Illegal symbol ") + openMissing;
  // A sign may open an expression, a parenthesis or a list item but not follow an operator: "1/-0"
  // lacks an operand, while "1/(-0)" gets as far as dividing by zero. Evaluation stops at the
  // first failure, so in "1/0+#" the '#' is never reported. As a modulus 0.4 and -0.9 count as
  // zero, though 0.5 is accepted in the table above.
  const Refusal cases[] = {
      {"2*-3", openMissing, ErrorCategory::Unheaded},
      {"2^-1", openMissing, ErrorCategory::Unheaded},
      {"2--3", openMissing, ErrorCategory::Unheaded},
      {"3+", openMissing, ErrorCategory::Unheaded},
      {"1/-0", openMissing, ErrorCategory::Unheaded},
      {"2*/3", openMissing, ErrorCategory::Unheaded},
      {"", openMissing, ErrorCategory::Unheaded},
      {")", openMissing, ErrorCategory::Unheaded},
      {"SIN 3", openMissing, ErrorCategory::Unheaded},
      {"2*#", illegal, ErrorCategory::Unheaded},
      {"2+\t3", illegal, ErrorCategory::Unheaded},
      {"`1", illegal, ErrorCategory::Unheaded},
      {"SIN Y", illegal, ErrorCategory::Unheaded},
      {".", illegal, ErrorCategory::Unheaded},
      {"1/0", report("Maths Error:-\n", "division by zero "), ErrorCategory::Maths},
      {"1/(-0)", report("Maths Error:-\n", "division by zero "), ErrorCategory::Maths},
      {"7\\0.4", report("Maths Error:-\n", "Modulus by zero"), ErrorCategory::Maths},
      {"7\\(-0.9)", report("Maths Error:-\n", "Modulus by zero"), ErrorCategory::Maths},
      {"0^1", report("Maths Error:-\n", "Cannot calculate power"), ErrorCategory::Maths},
      {"1/0+#", report("Maths Error:-\n", "division by zero "), ErrorCategory::Maths},
      {"0^1/0", report("Maths Error:-\n", "Cannot calculate power"), ErrorCategory::Maths},
      {"-1,2/0", report("Maths Error:-\n", "division by zero "), ErrorCategory::Maths},
      {"(-8)^(1/3)", report("Maths Error:-\n", "Cannot calculate power"), ErrorCategory::Maths},
      {"(1+2 3)", report("Maths Error:-\n", "')' missing"), ErrorCategory::Maths},
      {"(1'", report("Maths Error:-\n", "')' missing"), ErrorCategory::Maths},
  };
  for (const Refusal& c : cases) {
    Calculator calc;
    EXPECT_EQ(calc.reports(c.text), c.errors) << c.text;
    EXPECT_FALSE(calc.ok) << c.text;
    EXPECT_EQ(calc.s.program.currentCategory, c.category) << c.text;
  }
}

// The 1 before the backquote is already a complete operand, so the text succeeds, whereas "`1" in
// the refusals has none and fails.
TEST(Operators, BackquoteIsNoOperator) {
  Calculator calc;
  EXPECT_EQ(calc.eval("1`2"), 1);  // the expression ends at the illegal character
  EXPECT_TRUE(calc.ok);
  EXPECT_EQ(calc.reports("6`3"), "");
}

TEST(Operators, TextEndingInsideParenthesisFailsSilently) {
  Calculator calc;
  // Set beforehand as a marker: finding it unchanged shows that no report touched the category.
  // Compare "(1'", where a comment mark rather than the end of the text follows, and the missing
  // ')' is reported.
  calc.s.program.currentCategory = ErrorCategory::Function;
  EXPECT_EQ(calc.reports("(1+2"), "");
  EXPECT_FALSE(calc.ok);
  EXPECT_EQ(calc.s.program.currentCategory, ErrorCategory::Function);
}

TEST(Operators, CommaPushesItsLeftOperand) {
  Calculator calc;
  EXPECT_EQ(calc.eval("1,2"), 2);
  EXPECT_EQ(calc.eval("3,4,5"), 5);
  // Position 1 is the top of the stack. "3,4,5" pushes 3 and then 4, while the last item is the
  // result and is not pushed. The 1 from the evaluation before lies beneath, as a new text does
  // not empty the stack.
  const ArgumentStack& arguments = calc.s.program.arguments;
  EXPECT_EQ(arguments.at(1), 4);
  EXPECT_EQ(arguments.at(2), 3);
  EXPECT_EQ(arguments.at(3), 1);
}

TEST(Operators, EffectsBeforeAFailureStay) {
  Calculator calc;
  // A comma pushes its left operand only once the right one is evaluated. The first comma has
  // pushed 5 when 1/0 fails; the second never gets to push 2, so 5 is still on top.
  calc.eval("(X=5),2,1/0");
  EXPECT_FALSE(calc.ok);
  EXPECT_EQ(calc.eval("X"), 5);
  EXPECT_EQ(calc.s.program.arguments.at(1), 5);
  // The right-hand side of an assignment takes the whole list, so a failure
  // in it assigns nothing.
  calc.eval("Y=5,1/0");
  EXPECT_EQ(calc.s.program.symbols.lastRow, kBuiltinRowCount + 1);
}

// An assignment's right-hand side takes the rest of the list wherever the
// assignment stands; the operand around it then takes its value: as a first
// factor under a sign, as the right operand of an operator, inside a list.
TEST(Operators, AssignmentsInEveryPlaceOfAnOperand) {
  struct Case {
    const char* text;
    double value;
    const char* variables;  // a text whose value checks what was assigned
    double variablesValue;
  };
  // The second text runs on the same calculator to read the variables back, and A*10+B shows two
  // of them in one number. In "A=1+B=2", B takes 2 and A takes 1+2 = 3, which reads as 32. In
  // "1+2*A=3|4", A takes 3|4 = 7 and the whole is 1+2*7 = 15.
  const Case cases[] = {
      {"A=1+B=2", 3, "A*10+B", 32},
      {"-A=5", -5, "A", 5},
      {"-A=-5", 5, "A", -5},
      {"1+A=2,3", 4, "A", 3},
      {"10-A=4-1", 7, "A", 3},
      {"-2*A=3", -6, "A", 3},
      {"1,A=2", 2, "A", 2},
      {"A=B=C=4", 4, "A+B+C", 12},
      {"A=(B=2)*3", 6, "A*10+B", 62},
      {"2*(A=3)+A=4", 10, "A", 4},
      {"A=-B=1+1", -2, "A*10+B", -18},
      {"1+2*A=3|4", 15, "A", 7},
  };
  for (const Case& c : cases) {
    Calculator calc;
    EXPECT_EQ(calc.eval(c.text), c.value) << c.text;
    EXPECT_TRUE(calc.ok) << c.text;
    EXPECT_EQ(calc.eval(c.variables), c.variablesValue) << c.text;
  }
  // The operator after which an assignment stands is applied once it is
  // assigned, and may fail then.
  Calculator calc;
  EXPECT_EQ(calc.reports("1/A=0"), report("Maths Error:-\n", "division by zero "));
  EXPECT_FALSE(calc.ok);
  EXPECT_EQ(calc.eval("A"), 0);
  EXPECT_TRUE(calc.ok);
}

TEST(Operators, LongTextIsEvaluatedWhole) {
  std::string text = "1";
  for (int i = 0; i < 99; ++i) text += "+1";
  Calculator calc;
  EXPECT_EQ(calc.eval(text), 100);
}

TEST(Operators, NestingIsBounded) {
  auto nested = [](int depth) { return std::string(depth, '(') + "1" + std::string(depth, ')'); };
  Calculator calc;
  EXPECT_EQ(calc.eval(nested(kMaxNesting - 1)), 1);
  EXPECT_TRUE(calc.ok);

  // A text that merely ends inside parentheses fails silently, so this report on 100000 open ones
  // shows that the bound stopped the evaluation, not the end of the text.
  const std::string tooDeep = report("Maths Error:-\n", "')' missing");
  EXPECT_EQ(calc.reports(nested(kMaxNesting)), tooDeep);
  EXPECT_EQ(calc.reports(std::string(100000, '(')), tooDeep);
  // Signs do not nest: the second '-' already stands where an operand is due, so the bound plays
  // no part.
  EXPECT_EQ(calc.reports(std::string(100000, '-')), report("", " ( missing "));

  std::string assignments;
  for (int i = 0; i < 100000; ++i) assignments += "A=";
  EXPECT_EQ(calc.reports(assignments + "1"), tooDeep);
  std::string calls;
  for (int i = 0; i < 100000; ++i) calls += "SIN(";
  EXPECT_EQ(calc.reports(calls + "1"), tooDeep);
  EXPECT_FALSE(calc.ok);
  // Nothing of a failed nest is left half-open for the next text.
  EXPECT_EQ(calc.eval(nested(kMaxNesting - 1)), 1);
}

// Parentheses, function arguments and right-hand sides of assignments count
// alike against the bound: the text itself is one nesting, so kMaxNesting - 1
// more open; one more fails with "')' missing".
TEST(Operators, EveryKindOfNestingCountsTowardsTheBound) {
  auto repeat = [](const char* piece, int n) {
    std::string text;
    for (int i = 0; i < n; ++i) text += piece;
    return text;
  };
  struct Case {
    std::string text;
    bool ok;
  };
  const int most = kMaxNesting - 1;
  // Each "(ANSWER=" opens two nestings, hence the halves: most / 2 pieces never exceed the bound,
  // and one more piece does, whether most is odd or even. The sign in "-(" and the sum in "1+("
  // add no nesting of their own.
  const Case cases[] = {
      {repeat("ANSWER=", most) + "1", true},
      {repeat("ANSWER=", most + 1) + "1", false},
      {repeat("SIN(", most) + "0" + repeat(")", most), true},
      {repeat("SIN(", most + 1) + "0" + repeat(")", most + 1), false},
      {repeat("(ANSWER=", most / 2) + "1" + repeat(")", most / 2), true},
      {repeat("(ANSWER=", most / 2 + 1) + "1" + repeat(")", most / 2 + 1), false},
      {repeat("-(", most) + "1" + repeat(")", most), true},
      {repeat("1+(", most) + "1" + repeat(")", most), true},
      {repeat("1+(", most + 1) + "1" + repeat(")", most + 1), false},
  };
  const std::string tooDeep = report("Maths Error:-\n", "')' missing");
  for (const Case& c : cases) {
    Calculator calc;
    // This call sets calc.ok, so it must come before the flag is read. Only success and the report
    // are checked here, not the value.
    const std::string shown = calc.reports(c.text);
    EXPECT_EQ(calc.ok, c.ok) << c.text.substr(0, 12) << " " << c.text.size();
    EXPECT_EQ(shown, c.ok ? "" : tooDeep) << c.text.substr(0, 12) << " " << c.text.size();
  }
}

}  // namespace
}  // namespace vantorell
