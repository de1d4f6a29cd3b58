#include "expr/parser.h"

#include <cmath>

#include "builtins/numeric.h"
#include "builtins/stacks.h"
#include "core/messages.h"
#include "core/report.h"
#include "session.h"
#include "core/text.h"
#include "expr/evaluate.h"
#include "expr/lexer.h"

namespace vantorell {

namespace {

// The operator groups of the levels.
bool isListOperator(TokenCode t) {
  return t == ',' || t == '|' || t == '&';
}
bool isSumOperator(TokenCode t) {
  return t == '+' || t == '-';
}
bool isProductOperator(TokenCode t) {
  return t == '*' || t == '/' || t == '\\';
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

// The levels below are written once, inline, for the first operand of each
// level, so that a plain operand reaches its factor through one call rather
// than five; the operands after an operator go through the functions.

// power = factor { "^" factor }, from left to right: 2^3^2 is 64.
[[gnu::always_inline]] inline bool power(Session& s, double& result) {
  double left;
  if (!parseFactor(s, left)) return false;
  while (s.scratch.lexer.token == '^') {
    nextToken(s);
    double right;
    if (!parseFactor(s, right)) return false;
    if (!(left > 0.0)) {
      reportError(s, ErrorCategory::Maths, msg::kCannotCalculatePower);
      return false;
    }
    left = std::exp(std::log(left) * right);
  }
  result = left;
  return true;
}

// product = power { ( "*" | "/" | "\" ) power }
[[gnu::always_inline]] inline bool product(Session& s, double& result) {
  double left;
  if (!power(s, left)) return false;
  while (isProductOperator(s.scratch.lexer.token)) {
    char op = static_cast<char>(s.scratch.lexer.token);
    nextToken(s);
    double right;
    if (!parsePower(s, right)) return false;
    if (op == '*') {
      left *= right;
    } else if (op == '/') {
      if (right == 0.0) {
        reportError(s, ErrorCategory::Maths, msg::kDivisionByZero);
        return false;
      }
      left /= right;
    } else {
      if (roundWhole(right) == 0.0) {
        reportError(s, ErrorCategory::Maths, msg::kModulusByZero);
        return false;
      }
      left = modulus(left, right);
    }
  }
  result = left;
  return true;
}

// sum = [ "+" | "-" ] product { ( "+" | "-" ) product }
// The leading sign applies to the whole first product: -2^2 is -4.
[[gnu::always_inline]] inline bool sum(Session& s, double& result) {
  bool negate = false;
  if (isSumOperator(s.scratch.lexer.token)) {
    negate = s.scratch.lexer.token == '-';
    nextToken(s);
  }
  double left;
  if (!product(s, left)) return false;
  if (negate) left = -left;
  while (isSumOperator(s.scratch.lexer.token)) {
    char op = static_cast<char>(s.scratch.lexer.token);
    nextToken(s);
    double right;
    if (!parseProduct(s, right)) return false;
    left = op == '+' ? left + right : left - right;
  }
  result = left;
  return true;
}

// The operators of the lowest level, all of one precedence. The comma hands
// its left operand to the argument stack and yields its right operand.
[[gnu::always_inline]] inline bool list(Session& s, double& result) {
  double left;
  if (!sum(s, left)) return false;
  while (isListOperator(s.scratch.lexer.token)) {
    char op = static_cast<char>(s.scratch.lexer.token);
    nextToken(s);
    double right;
    if (!parseSum(s, right)) return false;
    if (op == ',') {
      pushArgument(s, left);
      left = right;
    } else {
      left = bitwise(op, left, right);
    }
  }
  result = left;
  return true;
}

}  // namespace

// expression = sum { ( "," | "|" | "&" ) sum }
bool parseExpression(Session& s, double& result) {
  LexerState& lexer = s.scratch.lexer;
  if (lexer.nesting >= kMaxNesting) {
    reportError(s, ErrorCategory::Maths, msg::kCloseParenMissing);
    return false;
  }
  ++lexer.nesting;
  bool ok = list(s, result);
  --lexer.nesting;
  return ok;
}

bool parseSum(Session& s, double& result) {
  return sum(s, result);
}

bool parseProduct(Session& s, double& result) {
  return product(s, result);
}

bool parsePower(Session& s, double& result) {
  return power(s, result);
}

// parenthesized = "(" expression ")"
// Every operand that is missing or cannot start a factor ends up here.
bool parseParenthesized(Session& s, double& result) {
  LexerState& lexer = s.scratch.lexer;
  if (lexer.token != '(') {
    if (lexer.token == tok::IllegalSymbol || lexer.token == tok::UndefinedName) {
      reportError(s, ErrorCategory::Symbol, msg::kIllegalSymbol);
    }
    reportError(s, ErrorCategory::Unheaded, msg::kOpenParenMissing);
    return false;
  }
  nextToken(s);
  double value;
  if (!parseExpression(s, value)) return false;
  if (lexer.token == ')') {
    nextToken(s);
    result = value;
    return true;
  }
  // A text that ends inside a parenthesis fails without a report of its own.
  if (lexer.token != tok::End) reportError(s, ErrorCategory::Maths, msg::kCloseParenMissing);
  return false;
}

}  // namespace vantorell
