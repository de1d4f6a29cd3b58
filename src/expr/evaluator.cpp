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
#include "expr/token_scan.h"
#include "session.h"

namespace vantorell {

namespace {

// The grammar is read by recursive descent, each part evaluating what it
// parses. Every part writes its result only when it succeeds; the first failure
// ends the evaluation, with whatever the evaluation changed so far kept.

// The level whose operator a token is, by table, from the loosest to the
// tightest; Factor is past them all. Every operand asks it of the token after it.
enum class Level : uint8_t { None, List, Sum, Product, Power, Factor };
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

bool operand(Session& s, Level from, bool leftRead, double& value);

// Opens one more nesting of expressions, through parentheses, function
// arguments and right-hand sides of assignments; false past kMaxNesting.
[[gnu::always_inline]] inline bool openNesting(Session& s) {
  LexerState& lexer = s.scratch.lexer;
  if (lexer.nesting >= kMaxNesting) {
    reportError(s, ErrorCategory::Maths, msg::kCloseParenMissing);
    return false;
  }
  ++lexer.nesting;
  return true;
}

// expression = list
// Inside parentheses, a nesting of its own.
bool expression(Session& s, double& result) {
  if (!openNesting(s)) return false;
  bool ok = operand(s, Level::List, false, result);
  --s.scratch.lexer.nesting;
  return ok;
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

// How a factor was read: its value, or the assignment it opens, whose
// right-hand side the operand reads next.
enum class Read : uint8_t { Failed, Value, Assignment };

// assignment = name "=" expression
// Opens the assignment of the name just read, with "=" current: keeps the
// name aside, as the right-hand side scans names of its own, and makes the
// right-hand side's first token current. Nested as an expression is.
[[gnu::always_inline]] inline Read openAssignment(Session& s, TokenCode token, int32_t row) {
  LexerState& lexer = s.scratch.lexer;
  if (!openNesting(s)) return Read::Failed;
  OpenAssignment& open = lexer.open[lexer.nesting - 1];
  open.token = token;
  open.row = row;
  if (token == tok::UndefinedName) {
    open.name = lexer.name;
    open.nameLength = lexer.nameLength;
  }
  nextTokenInPlace(s.program.symbols, lexer);
  return Read::Assignment;
}

// reading = name
// STACK pops the value stack. A user variable that this pass has not
// assigned yet keeps what the reading gave.
bool reading(Session& s, TokenCode token, int32_t row, double& result) {
  if (token == tok::UndefinedName) {
    reportError(s, ErrorCategory::Symbol, msg::kUnrecognizedId);
    return false;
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
  return true;
}

// parenthesized = "(" expression ")"
// Every operand that is missing or cannot start a factor ends up here.
bool parenthesized(Session& s, double& result) {
  LexerState& lexer = s.scratch.lexer;
  if (lexer.token != '(') {
    if (lexer.token == tok::IllegalSymbol || lexer.token == tok::UndefinedName) {
      reportError(s, ErrorCategory::Symbol, msg::kIllegalSymbol);
    }
    reportError(s, ErrorCategory::Unheaded, msg::kOpenParenMissing);
    return false;
  }
  nextToken(s, lexer);
  double value;
  if (!expression(s, value)) return false;
  if (lexer.token == ')') {
    nextToken(s, lexer);
    result = value;
    return true;
  }
  // A text that ends inside a parenthesis fails without a report of its own.
  if (lexer.token != tok::End) reportError(s, ErrorCategory::Maths, msg::kCloseParenMissing);
  return false;
}

// factor = number | name [ "=" expression ] | function parenthesized
//        | "LASTX" | parenthesized
// The kinds of token are tested in the order they come most often. Inline in
// both places of operand that read one.
[[gnu::always_inline]] inline Read factor(Session& s, double& result) {
  LexerState& lexer = s.scratch.lexer;
  const TokenCode token = lexer.token;
  bool ok;
  if (token == tok::ValueName || token == tok::UndefinedName) {
    const int32_t row = lexer.nameRow;
    nextToken(s, lexer);
    if (lexer.token == '=') return openAssignment(s, token, row);
    ok = reading(s, token, row, result);
  } else if (token == tok::Number) {
    result = lexer.numberValue;
    nextToken(s, lexer);
    ok = true;
  } else if (token == tok::FunctionName) {
    const int32_t row = lexer.nameRow;
    nextToken(s, lexer);
    double argument;
    ok = parenthesized(s, argument) && callBuiltin(s, row, argument, result);
  } else if (token == tok::Lastx) {
    nextToken(s, lexer);
    result = s.program.symbols.lastxValue;
    ok = true;
  } else {
    ok = parenthesized(s, result);
  }
  return ok ? Read::Value : Read::Failed;
}

// Applies op to its operands when the right one has been read: the checks
// of the power, the division and the modulus, the comma's push.
[[gnu::always_inline]] inline bool apply(Session& s, char op, double& left, double right) {
  switch (op) {
    case '^':
      if (!(left > 0.0)) {
        reportError(s, ErrorCategory::Maths, msg::kCannotCalculatePower);
        return false;
      }
      left = std::exp(std::log(left) * right);
      return true;
    case '*':
      left *= right;
      return true;
    case '/':
      if (right == 0.0) {
        reportError(s, ErrorCategory::Maths, msg::kDivisionByZero);
        return false;
      }
      left /= right;
      return true;
    case '\\':  // the modulus
      if (roundWhole(right) == 0.0) {
        reportError(s, ErrorCategory::Maths, msg::kModulusByZero);
        return false;
      }
      left = modulus(left, right);
      return true;
    case '+':
      left += right;
      return true;
    case '-':
      left -= right;
      return true;
    case ',':
      pushArgument(s, left);
      left = right;
      return true;
    default:  // '|' and '&'
      left = bitwise(op, left, right);
      return true;
  }
}

// Creates the variable that an open assignment names and returns its row,
// or 0 when the table is full. Out of line: only a name's first assignment
// comes here.
[[gnu::noinline]] int32_t createVariable(Session& s, const OpenAssignment& open) {
  SymbolTable& symbols = s.program.symbols;
  if (symbols.lastRow >= kLastTableRow) {
    reportError(s, ErrorCategory::TableFull, msg::kTableFull);
    return 0;
  }
  return addVariable(symbols, std::string_view(open.name.data(), open.nameLength));
}

// Closes the innermost open assignment with its right-hand side's value (so
// A=B=2 creates B before A) and makes value what the enclosing operand makes of it.
bool closeAssignment(Session& s, double& value) {
  LexerState& lexer = s.scratch.lexer;
  const OpenAssignment& open = lexer.open[--lexer.nesting];
  int32_t row = open.row;
  if (open.token == tok::UndefinedName) {
    row = createVariable(s, open);
    if (row == 0) return false;
  }
  assignRow(s, row, value);
  double result = value;
  if (open.op != 0) {
    result = open.left;
    if (!apply(s, open.op, result, value)) return false;
  }
  value = open.negate ? -result : result;
  return true;
}

// Keeps what the operand does with the value of the assignment just opened.
void keepContext(LexerState& lexer, bool negate, char op, double left) {
  OpenAssignment& open = lexer.open[lexer.nesting - 1];
  open.negate = negate;
  open.op = op;
  open.left = left;
}

// list    = sum { ( "," | "|" | "&" ) sum }
// sum     = [ "+" | "-" ] product { ( "+" | "-" ) product }
// product = power { ( "*" | "/" | "\\" ) power }
// power   = factor { "^" factor }
// All four left to right (2^3^2 is 64), read by one loop over the operators
// of level `from` and tighter; a leading sign takes the whole first product
// (-2^2 is -4). With leftRead, value holds the operand's first factor.
bool operand(Session& s, Level from, bool leftRead, double& value) {
  LexerState& lexer = s.scratch.lexer;
  const int32_t outer = lexer.nesting;  // the assignments this call opens lie above it
  bool negate = false;
  bool firstFactor = !leftRead;
  double left = 0.0;
  if (leftRead) left = value;
  for (;;) {
    if (firstFactor) {
      if (from <= Level::Sum) {
        negate = lexer.token == '-';
        if (levelOf(lexer.token) == Level::Sum) nextToken(s, lexer);
      }
      const Read read = factor(s, left);
      if (read == Read::Failed) return false;
      if (read == Read::Assignment) {
        keepContext(lexer, negate, 0, 0.0);
        from = Level::List;
        negate = false;
        continue;
      }
      firstFactor = false;
    }
    const Level level = levelOf(lexer.token);
    if (level < from) break;  // None is below every level
    if (negate && level < Level::Product) {
      left = -left;  // the first product is complete
      negate = false;
    }
    const auto op = static_cast<char>(lexer.token);
    nextTokenInPlace(s.program.symbols, lexer);
    double right;
    if (level == Level::List) {
      if (!operand(s, Level::Sum, false, right)) return false;  // a sum may have a sign
    } else {
      const Read read = factor(s, right);
      if (read == Read::Failed) return false;
      if (read == Read::Assignment) {
        keepContext(lexer, negate, op, left);
        from = Level::List;
        negate = false;
        firstFactor = true;
        continue;
      }
      const auto tighter = static_cast<Level>(static_cast<uint8_t>(level) + 1);
      if (levelOf(lexer.token) >= tighter && !operand(s, tighter, true, right)) return false;
    }
    if (!apply(s, op, left, right)) return false;
  }
  double result = negate ? -left : left;
  while (lexer.nesting > outer) {
    if (!closeAssignment(s, result)) return false;
  }
  value = result;
  return true;
}

// A failed evaluation marks the line and the pass-2 run unclean and withdraws
// the retry of pass 2 unless it failed for a name that a later pass may know.
void failEvaluation(Session& s) {
  s.line.lineClean = false;
  s.run.passTwoClean = false;
  if (s.program.currentCategory != ErrorCategory::Symbol || s.pass.which == Pass::Three) {
    s.program.retryAllowed = false;
  }
}

}  // namespace

bool evaluateText(Session& s, std::string_view text, double& result) {
  s.program.symbols.assignedRow = 0;
  primeLexer(s.program.symbols, s.scratch.lexer, text);
  // The text is the outermost expression: open at once, with no bound to check.
  LexerState& lexer = s.scratch.lexer;
  lexer.nesting = 1;
  double value;
  const bool ok = operand(s, Level::List, false, value);
  lexer.nesting = 0;
  if (ok) {
    result = value;
    s.program.values.answer = value;
    return true;
  }
  result = 0.0;
  failEvaluation(s);
  return false;
}

}  // namespace vantorell
