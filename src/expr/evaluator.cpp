#include "expr/evaluator.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <string_view>

#include "builtins/functions.h"
#include "builtins/numeric.h"
#include "builtins/stacks.h"
#include "core/messages.h"
#include "core/report.h"
#include "core/text.h"
#include "expr/lexer.h"
#include "expr/symbol_table.h"
#include "expr/warnings.h"
#include "session.h"

namespace vantorell {

namespace {

// The grammar is read by recursive descent, each part evaluating what it
// parses. Every part writes its result only when it succeeds and returns how
// it ended; the first failure ends the evaluation, with whatever the
// evaluation changed so far kept.

// How a part of the evaluation ended: passed, or failed with the category
// that judges the failure. Silent is a failure that showed no report.
struct Outcome {
  enum class Kind : uint8_t { Passed, Reported, Silent };
  Kind kind = Kind::Passed;
  ErrorCategory category = ErrorCategory::None;

  bool failed() const { return kind != Kind::Passed; }
};
constexpr Outcome kPassed{};

// Reports message under category and returns the failure it makes.
Outcome fail(Session& s, ErrorCategory category, std::string_view message) {
  reportError(s, category, message);
  return {Outcome::Kind::Reported, category};
}

// The level whose operator a token is, by table, from the loosest to the
// tightest; a level's right operand is read at the next tighter one.
enum class Level : uint8_t { None, List, Sum, Product, Power };
constexpr std::array<Level, 256> kOperatorLevel = [] {
  std::array<Level, 256> table{};
  for (char c : std::string_view(",|&")) table[static_cast<uint8_t>(c)] = Level::List;
  for (char c : std::string_view("+-")) table[static_cast<uint8_t>(c)] = Level::Sum;
  for (char c : std::string_view("*/\\")) table[static_cast<uint8_t>(c)] = Level::Product;
  table['^'] = Level::Power;
  return table;
}();

Level levelOf(TokenCode t) {
  return kOperatorLevel[t];
}

// Makes the next token current.
void advance(Session& s) {
  nextToken(s.program.symbols, s.scratch.lexer);
}

Outcome operand(Session& s, Level limit, double& result);

// expression = list
// Nested at most kMaxNesting deep, through parentheses, function arguments
// and right-hand sides of assignments.
Outcome expression(Session& s, double& result) {
  LexerState& lexer = s.scratch.lexer;
  if (lexer.nesting >= kMaxNesting) return fail(s, ErrorCategory::Maths, msg::kCloseParenMissing);
  ++lexer.nesting;
  const Outcome outcome = operand(s, Level::None, result);
  --lexer.nesting;
  return outcome;
}

double bitwise(char op, double left, double right) {
  int16_t l = toInt16(left);
  int16_t r = toInt16(right);
  return static_cast<double>(static_cast<int16_t>(op == '|' ? (l | r) : (l & r)));
}

// The fractional part of left / right, with the quotient's sign, times right.
double modulus(double left, double right) {
  double quotient = left / right;
  double whole;
  return std::modf(quotient, &whole) * right;
}

// Where a built-in value row's value is kept: ANSWER, SUM and COUNT are the
// value stack's own, E and PI are held in their rows.
double& builtinValue(Session& s, int32_t row) {
  ValueStack& values = s.program.values;
  switch (row) {
    case kAnswerRow:
      return values.answer;
    case kSumRow:
      return values.sum;
    case kCountRow:
      return values.count;
    default:
      return s.program.symbols.rows[row].value;
  }
}

// Assigning STACK pushes the value stack. A user variable's assignment is
// stamped with the pass, for the readings that come before it.
void assignRow(Session& s, int32_t row, double value) {
  SymbolTable& symbols = s.program.symbols;
  symbols.assignedRow = row;
  if (row > kBuiltinRowCount) {
    SymbolEntry& entry = symbols.rows[row];
    entry.value = value;
    entry.assignedInPass = symbols.pass;
  } else if (row == kStackRow) {
    pushValue(s, value);
  } else {
    builtinValue(s, row) = value;
  }
}

// assignment = name "=" expression
// With "=" current. The right-hand side is evaluated first, so A=B=2 creates
// B before A; an undefined name is kept aside, as the right-hand side scans
// names of its own.
Outcome assignment(Session& s, TokenCode token, int32_t row, double& result) {
  SymbolTable& symbols = s.program.symbols;
  const LexerState& lexer = s.scratch.lexer;
  std::array<char, kNameLength> name;
  const uint8_t nameLength = token == tok::UndefinedName ? lexer.nameLength : 0;
  if (nameLength != 0) name = lexer.name;
  advance(s);
  double value;
  if (const Outcome outcome = expression(s, value); outcome.failed()) return outcome;
  if (token == tok::UndefinedName) {
    if (symbols.lastRow >= kLastTableRow) {
      return fail(s, ErrorCategory::TableFull, msg::kTableFull);
    }
    row = addVariable(symbols, std::string_view(name.data(), nameLength));
  }
  assignRow(s, row, value);
  result = value;
  return kPassed;
}

// reading = name
// STACK pops the value stack. A user variable that this pass has not
// assigned yet keeps what the reading gave.
Outcome reading(Session& s, TokenCode token, int32_t row, double& result) {
  if (token == tok::UndefinedName) {
    reportUnknownName(s);  // the report names it
    return {Outcome::Kind::Reported, ErrorCategory::Symbol};
  }
  SymbolTable& symbols = s.program.symbols;
  if (row > kBuiltinRowCount) {
    SymbolEntry& entry = symbols.rows[row];
    if (entry.assignedInPass != symbols.pass) {
      entry.readAheadInPass = symbols.pass;
      entry.readAheadValue = entry.value;
    }
    result = entry.value;
  } else {
    result = row == kStackRow ? popValue(s) : builtinValue(s, row);
  }
  return kPassed;
}

// parenthesized = "(" expression ")"
// Every operand that is missing or cannot start a factor ends up here.
Outcome parenthesized(Session& s, double& result) {
  const LexerState& lexer = s.scratch.lexer;
  if (lexer.token != '(') {
    if (lexer.token == tok::IllegalSymbol || lexer.token == tok::UndefinedName) {
      reportError(s, ErrorCategory::Symbol, msg::kIllegalSymbol);
    }
    return fail(s, ErrorCategory::Unheaded, msg::kOpenParenMissing);
  }
  advance(s);
  double value;
  if (const Outcome outcome = expression(s, value); outcome.failed()) return outcome;
  if (lexer.token == ')') {
    advance(s);
    result = value;
    return kPassed;
  }
  // A text that ends inside a parenthesis fails without a report of its own.
  if (lexer.token != tok::End) return fail(s, ErrorCategory::Maths, msg::kCloseParenMissing);
  if (fieldWarningsShown(s)) [[unlikely]]
    warnEndInParenthesis(s);
  return {Outcome::Kind::Silent, ErrorCategory::None};
}

// factor = number | name [ "=" expression ] | function parenthesized
//        | "LASTX" | parenthesized
// The kinds of token are tested in the order they come most often.
Outcome factor(Session& s, double& result) {
  const LexerState& lexer = s.scratch.lexer;
  const TokenCode token = lexer.token;
  if (token == tok::ValueName || token == tok::UndefinedName) {
    const int32_t row = lexer.nameRow;
    advance(s);
    if (lexer.token == '=') return assignment(s, token, row, result);
    return reading(s, token, row, result);
  }
  if (token == tok::Number) {
    result = lexer.numberValue;
    advance(s);
    return kPassed;
  }
  if (token == tok::FunctionName) {
    const int32_t row = lexer.nameRow;
    advance(s);
    double argument;
    if (const Outcome outcome = parenthesized(s, argument); outcome.failed()) return outcome;
    if (!callBuiltin(s, row, argument, result))
      return {Outcome::Kind::Reported, ErrorCategory::Function};
    return kPassed;
  }
  if (token == tok::Lastx) {
    advance(s);
    result = s.program.symbols.lastxValue;
    return kPassed;
  }
  return parenthesized(s, result);
}

// Applies op to its operands when the right one has been read: the checks
// of the power, the division and the modulus, the comma's push.
Outcome apply(Session& s, char op, double& left, double right) {
  switch (op) {
    case '^':
      if (!(left > 0.0)) return fail(s, ErrorCategory::Maths, msg::kCannotCalculatePower);
      left = std::exp(std::log(left) * right);
      return kPassed;
    case '*':
      left *= right;
      return kPassed;
    case '/':
      if (right == 0.0) return fail(s, ErrorCategory::Maths, msg::kDivisionByZero);
      left /= right;
      return kPassed;
    case '\\':  // the modulus
      if (roundWhole(right) == 0.0) return fail(s, ErrorCategory::Maths, msg::kModulusByZero);
      left = modulus(left, right);
      return kPassed;
    case '+':
      left += right;
      return kPassed;
    case '-':
      left -= right;
      return kPassed;
    case ',':
      pushArgument(s, left);
      left = right;
      return kPassed;
    default:  // '|' and '&'
      left = bitwise(op, left, right);
      return kPassed;
  }
}

// list    = sum { ( "," | "|" | "&" ) sum }
// sum     = [ "+" | "-" ] product { ( "+" | "-" ) product }
// product = power { ( "*" | "/" | "\\" ) power }
// power   = factor { "^" factor }
// Reads an operand and every operator after it that is tighter than limit:
// the loop climbs by precedence, reading each right operand at its
// operator's own level, so all four go left to right (2^3^2 is 64). A sign,
// allowed where a sum may stand, takes the whole first product (-2^2 is -4).
Outcome operand(Session& s, Level limit, double& result) {
  const LexerState& lexer = s.scratch.lexer;
  double left;
  if (limit < Level::Sum && levelOf(lexer.token) == Level::Sum) {
    const bool negate = lexer.token == '-';
    advance(s);
    if (const Outcome outcome = operand(s, Level::Sum, left); outcome.failed()) return outcome;
    if (negate) left = -left;
  } else if (const Outcome outcome = factor(s, left); outcome.failed()) {
    return outcome;
  }
  for (Level level = levelOf(lexer.token); level > limit; level = levelOf(lexer.token)) {
    const auto op = static_cast<char>(lexer.token);
    advance(s);
    double right;
    if (const Outcome outcome = operand(s, level, right); outcome.failed()) return outcome;
    if (const Outcome outcome = apply(s, op, left, right); outcome.failed()) return outcome;
  }
  result = left;
  return kPassed;
}

// A failed evaluation marks the line and the pass-2 run unclean and withdraws
// the retry of pass 2 unless it failed for a name that a later pass may know.
// A failure that showed no report is judged by the program's latest report.
void failEvaluation(Session& s, const Outcome& outcome) {
  s.line.lineClean = false;
  s.run.passTwoClean = false;
  const ErrorCategory category =
      outcome.kind == Outcome::Kind::Silent ? s.program.currentCategory : outcome.category;
  if (category != ErrorCategory::Symbol || s.pass.which == Pass::Three) {
    s.program.retryAllowed = false;
  }
}

}  // namespace

bool evaluateText(Session& s, std::string_view text, double& result) {
  s.program.symbols.assignedRow = 0;
  primeLexer(s.program.symbols, s.scratch.lexer, text);
  double value;
  const Outcome outcome = expression(s, value);
  if (!outcome.failed()) {
    result = value;
    s.program.values.answer = value;
    // What follows a complete expression is ignored; from an apostrophe on it is a comment.
    const LexerState& lexer = s.scratch.lexer;
    if (lexer.token != tok::End && lexer.token != '\'' && fieldWarningsShown(s)) [[unlikely]] {
      warnIgnoredText(s, lexer);
    }
    return true;
  }
  result = 0.0;
  failEvaluation(s, outcome);
  return false;
}

}  // namespace vantorell
