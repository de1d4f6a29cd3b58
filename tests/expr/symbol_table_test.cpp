#include "expr/symbol_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calculator.h"

namespace vantorell {
namespace {

using testing::Calculator;
using testing::report;

TEST(SymbolTable, BuiltinRowsExistFromTheStart) {
  MemoryPlatform os;
  Session s(os);  // no resetCalculator: the rows come with the Session
  const char* names[] = {
      "SIN",    "COS",    "TAN",     "LOG",      "LN",     "ABS",     "SQRT",  "FAC",
      "ANSWER", "STACK",  "E",       "PI",       "ARCTAN", "SEC",     "COSEC", "COT",
      "ARCSIN", "ARCCOS", "ARCSEC",  "ARCCOSEC", "ARCCOT", "SINH",    "COSH",  "TANH",
      "MAX",    "MIN",    "GREATER", "LESS",     "LESSEQ", "GREATEQ", "EQUAL", "IF",
      "DEG",    "SIGN",   "ROUND",   "OR",       "AND",    "NOT",     "COMP",  "EOR",
      "SUM",    "COUNT",  "AVERAGE", "LOOKUP",   "RAN",    "CLEAR",
  };
  SymbolTable& symbols = s.program.symbols;
  ASSERT_EQ(std::size(names), size_t{kBuiltinRowCount});
  EXPECT_EQ(symbols.lastRow, kBuiltinRowCount);
  EXPECT_EQ(symbols.rows[0].nameText(), "");  // row 0 is no row
  for (int row = 1; row <= kBuiltinRowCount; ++row) {
    EXPECT_EQ(symbols.rows[row].nameText(), names[row - 1]) << row;
    // ANSWER, STACK, E, PI, SUM and COUNT are read as values without parentheses; the other
    // builtin rows are functions.
    bool isValue = row == 9 || row == 10 || row == 11 || row == 12 || row == 41 || row == 42;
    EXPECT_EQ(symbols.rows[row].kind, isValue ? EntryKind::Value : EntryKind::Function) << row;
    EXPECT_EQ(findName(symbols, names[row - 1]), row);
  }
  // The constants are kept to nine decimals and compared exactly, so the closest doubles to e and
  // pi would fail here.
  EXPECT_EQ(symbols.rows[kERow].value, 2.718281828);
  EXPECT_EQ(symbols.rows[kPiRow].value, 3.141592654);
  EXPECT_EQ(findName(symbols, "NOSUCH"), 0);
  EXPECT_EQ(symbols.rows[0].nameText(), "");  // a lookup leaves no name behind
}

TEST(SymbolTable, AssignmentCreatesAndReadsVariables) {
  Calculator calc;
  SymbolTable& symbols = calc.s.program.symbols;
  EXPECT_EQ(calc.eval("X=5"), 5);
  EXPECT_EQ(symbols.lastRow, 47);
  EXPECT_EQ(findName(symbols, "X"), 47);
  EXPECT_EQ(calc.eval("x"), 5);

  EXPECT_EQ(calc.eval("A=B=2"), 2);
  EXPECT_EQ(findName(symbols, "B"), 48);  // its assignment completes first
  EXPECT_EQ(findName(symbols, "A"), 49);
  EXPECT_EQ(calc.eval("A+B"), 4);

  // The right-hand side is the whole sum, so C becomes 7 and the factor before it gives 2*7 = 14.
  EXPECT_EQ(calc.eval("2*C=3+4"), 14);
  EXPECT_EQ(calc.eval("C"), 7);
  EXPECT_EQ(calc.eval("X=X+1"), 6);
  // A builtin value can be assigned like a variable, and its own row is overwritten.
  EXPECT_EQ(calc.eval("PI=3"), 3);
  EXPECT_EQ(calc.eval("PI"), 3);
}

TEST(SymbolTable, NewestRowOfANameIsFound) {
  Calculator calc;
  SymbolTable& symbols = calc.s.program.symbols;
  // Both assignments see A undefined, so two rows are made; the newer one counts.
  EXPECT_EQ(calc.eval("A=(A=2)+1"), 3);
  EXPECT_EQ(symbols.lastRow, 48);
  EXPECT_EQ(findName(symbols, "A"), 48);
  // The inner assignment made row 47 with 2 and the outer one row 48 with 2+1 = 3. The older row
  // keeps its value but is hidden by the newer one.
  EXPECT_EQ(symbols.rows[47].value, 2);
  EXPECT_EQ(calc.eval("A"), 3);
}

TEST(SymbolTable, StackAssignmentPushesAndReadingPops) {
  Calculator calc;
  calc.eval("STACK=3");
  calc.eval("STACK=4");
  // SUM and COUNT only look at the stack, so both 3 and 4 are still there to be popped, the newest
  // first.
  EXPECT_EQ(calc.eval("SUM"), 7);
  EXPECT_EQ(calc.eval("COUNT"), 2);
  EXPECT_EQ(calc.eval("STACK"), 4);
  EXPECT_EQ(calc.eval("STACK"), 3);
  EXPECT_EQ(calc.eval("SUM"), 0);
  EXPECT_EQ(calc.eval("COUNT"), 0);
}

TEST(SymbolTable, SpecialNames) {
  Calculator calc;
  const int rows = calc.s.program.symbols.lastRow;
  EXPECT_EQ(calc.eval("LASTX=5"), 0);  // ends at the "=", assigns nothing
  EXPECT_EQ(calc.s.program.symbols.lastRow, rows);
  EXPECT_EQ(calc.eval("lastx+1"), 1);
  // SIN is a function, so an opening parenthesis is due where the "=" stands.
  EXPECT_EQ(calc.reports("SIN=1"), report("", " ( missing "));
  EXPECT_FALSE(calc.ok);
}

TEST(SymbolTable, AnswerFollowsEverySuccess) {
  Calculator calc;
  calc.eval("2+3");
  // This text reads 5 and leaves its own result, 10, as the new ANSWER. The failing 1/0 further
  // down must not replace it with the 0 that a failure returns.
  EXPECT_EQ(calc.eval("ANSWER*2"), 10);
  EXPECT_EQ(calc.eval("ANSWER"), 10);
  calc.eval("1/0");
  EXPECT_EQ(calc.eval("ANSWER"), 10);
}

TEST(SymbolTable, UnknownNameIsReportedOnlyInTheFinalPass) {
  Calculator calc;
  EXPECT_EQ(calc.eval("Y+1"), 0);
  EXPECT_FALSE(calc.ok);
  EXPECT_EQ(calc.os.errorText, "");
  EXPECT_EQ(calc.reports("Y+1"), report("Symbol Error:-\n", "unrecognized id ", "'Y'"));
  EXPECT_EQ(calc.s.program.currentCategory, ErrorCategory::Symbol);
}

// The line after the report names the unknown name, also among several and
// beside a name that follows it, and the built-in or variable name one or
// two edits away; a name too short or too far from every other gets none.
TEST(SymbolTable, UnknownNameIsNamedWithTheNameItMayMean) {
  const struct {
    std::string text;
    std::string detail;
  } cases[] = {
      {"ROUDN(2.5,0)", "'ROUDN'; did you mean 'ROUND'?"},  // two letters swapped
      {"SQTR(4)", "'SQTR'; did you mean 'SQRT'?"},
      {"PIE*2", "'PIE'; did you mean 'PI'?"},           // one letter more
      {"1+TOTLA*2", "'TOTLA'; did you mean 'TOTAL'?"},  // a variable, among others
      {"TOTAL+NETT", "'NETT'; did you mean 'NET'?"},
      {"SUMM B", "'SUMM'; did you mean 'SUM'?"},  // not the name after it
      {"NOSUCHNAME", "'NOSUCHNAME'"},
      {"Q", "'Q'"},  // too short for a guess
      {"XYZ", "'XYZ'"},
  };
  for (const auto& c : cases) {
    Calculator calc;
    calc.eval("TOTAL=1");
    calc.eval("NET=2");
    EXPECT_EQ(calc.reports(c.text), report("Symbol Error:-\n", "unrecognized id ", c.detail))
        << c.text;
  }
}

std::string variable(int i) {
  std::string name("V");
  name += std::to_string(i);
  return name;
}

// The 46 builtin rows and 103 variables fill the table up to row 149. A full table refuses new
// names only; existing ones can still be assigned.
TEST(SymbolTable, TableFullAtTheHundredAndFourthVariable) {
  Calculator calc;
  for (int i = 1; i <= 103; ++i) {
    calc.eval(variable(i) + "=" + std::to_string(i));
    ASSERT_TRUE(calc.ok) << i;
  }
  EXPECT_EQ(calc.s.program.symbols.lastRow, kLastTableRow);
  // The right-hand side runs before a row for NEW is sought, so V1 changes although the assignment
  // to NEW fails.
  EXPECT_EQ(calc.reports("NEW=(V1=42)"), report("Table Full:-\n", "Table Full"));
  EXPECT_FALSE(calc.ok);
  EXPECT_EQ(calc.s.program.currentCategory, ErrorCategory::TableFull);
  EXPECT_EQ(calc.s.program.symbols.lastRow, kLastTableRow);
  EXPECT_EQ(calc.eval("V1"), 42);  // the right-hand side was evaluated
  EXPECT_EQ(calc.eval("V103=7"), 7);
  EXPECT_TRUE(calc.ok);
  // V1 and V103 were given new values above, so the untouched variables run from V2 to V102.
  for (int i = 2; i <= 102; ++i) EXPECT_EQ(calc.eval(variable(i)), i);
}

// A reset drops the rows after the builtins but does not restore builtin values, so PI stays 3.
// The next new variable takes row 47 again.
TEST(SymbolTable, ResetCalculatorKeepsOnlyTheBuiltinRows) {
  Calculator calc;
  calc.eval("PI=3");
  calc.eval("X=5");
  resetCalculator(calc.s);
  EXPECT_EQ(calc.s.program.symbols.lastRow, kBuiltinRowCount);
  EXPECT_EQ(calc.eval("X"), 0);
  EXPECT_FALSE(calc.ok);
  EXPECT_EQ(calc.eval("PI"), 3);
  EXPECT_EQ(calc.eval("Y=1"), 1);
  EXPECT_EQ(findName(calc.s.program.symbols, "Y"), 47);
}

struct ReadingAhead {
  std::vector<std::string> steps;  // texts evaluated after X=5; "|" begins a pass
  const char* assignment;
  bool contradicts;
};

// A reading of a variable that the pass has not assigned yet is kept, and a
// later assignment of another value is noticed.
TEST(SymbolTable, ReadingsAheadOfAnAssignment) {
  // The question concerns the latest completed assignment alone. In X=Y=6, X is assigned last and
  // differs from the 5 that was read; in Y=X=6 the last one is Y, which was not read, so the
  // change of X goes unnoticed. X=6,2 assigns 2, as the right-hand side takes the whole list. The
  // comparison must tell 0 from -0, which == does not.
  const ReadingAhead cases[] = {
      {{"|", "X"}, "X=6", true},
      {{"|", "X+1"}, "X=5", false},
      {{"|", "X=1", "X"}, "X=6", false},  // read after this pass assigned it
      {{"|"}, "X=6", false},
      {{"|", "X", "|"}, "X=6", false},  // read in the pass before
      {{"|", "X"}, "Y=6", false},
      {{"|", "X"}, "X=Y=6", true},  // the last assignment counts
      {{"|", "X"}, "Y=X=6", false},
      {{"|", "X"}, "X=6,2", true},
      {{"X=0", "|", "X"}, "X=-0", true},  // shows as -0
      {{"|", "X"}, "X=1/0", false},       // assigns nothing
      {{"|", "X"}, "PI=6", false},
  };
  for (const ReadingAhead& c : cases) {
    Calculator calc;
    // X needs a value from before the pass, or reading it would fail and there would be no reading
    // to contradict.
    calc.eval("X=5");
    for (const std::string& step : c.steps) {
      if (step == "|") {
        beginPass(calc.s.program.symbols);
      } else {
        calc.eval(step);
      }
    }
    calc.eval(c.assignment);
    EXPECT_EQ(assignmentContradictsReading(calc.s.program.symbols), c.contradicts) << c.assignment;
  }
}

struct FailureCase {
  const char* text;
  bool finalPass;
  ErrorCategory before;  // the category of the report before this text
  bool retryKept;
};

TEST(EvaluateText, FailedEvaluationClearsTheFlags) {
  const FailureCase cases[] = {
      {"Y", false, ErrorCategory::None, true},
      {"Y", true, ErrorCategory::None, false},
      {"1/0", false, ErrorCategory::None, false},
      {"SQRT(-1)", false, ErrorCategory::None, false},
      {"2*#", false, ErrorCategory::None, false},  // ends with the unheaded report
      {"(1+2", false, ErrorCategory::Symbol, true},
      {"(1+2", false, ErrorCategory::Maths, false},
      {"(1+2", true, ErrorCategory::Symbol, false},
      // The failure's own report decides, wherever in the text it stands.
      {"SIN(Y)", false, ErrorCategory::Maths, true},
      {"A=1+Y", false, ErrorCategory::Maths, true},
      {"(2*(Y))", false, ErrorCategory::Maths, true},
      {"SIN Y", false, ErrorCategory::Symbol, false},
      {"Y=1/0", false, ErrorCategory::Symbol, false},
      {"(1+2", false, ErrorCategory::None, false},
      {"2*(3+(4", false, ErrorCategory::Symbol, true},
  };
  for (const FailureCase& c : cases) {
    Calculator calc;
    calc.s.enterPass(c.finalPass ? Pass::Three : Pass::Two);
    calc.s.run.passTwoClean = true;
    calc.s.program.currentCategory = c.before;
    double result = 99.0;
    EXPECT_FALSE(evaluateText(calc.s, c.text, result)) << c.text;
    EXPECT_EQ(result, 0.0) << c.text;
    EXPECT_FALSE(calc.s.line.lineClean) << c.text;
    EXPECT_FALSE(calc.s.run.passTwoClean) << c.text;
    EXPECT_EQ(calc.s.program.retryAllowed, c.retryKept) << c.text;
  }
}

TEST(EvaluateText, SuccessLeavesTheFlags) {
  Calculator calc;
  calc.s.run.passTwoClean = true;
  double result = 0.0;
  EXPECT_TRUE(evaluateText(calc.s, "1+1", result));
  EXPECT_EQ(result, 2);
  EXPECT_TRUE(calc.s.line.lineClean);
  EXPECT_TRUE(calc.s.run.passTwoClean);
  EXPECT_TRUE(calc.s.program.retryAllowed);
}

// Names are matched in upper case, so x=2 assigns X, but the conversion must not reach the
// characters of the caller's string.
TEST(EvaluateText, CallerTextIsNotChanged) {
  Calculator calc;
  std::string text = "x=2";
  calc.eval(text);
  EXPECT_EQ(text, "x=2");
  EXPECT_EQ(calc.eval("X"), 2);
}

}  // namespace
}  // namespace vantorell
