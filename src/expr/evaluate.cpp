#include "expr/evaluate.h"

#include "builtins/functions.h"
#include "builtins/stacks.h"
#include "core/messages.h"
#include "core/report.h"
#include "session.h"
#include "expr/lexer.h"
#include "expr/parser.h"
#include "expr/symbol_table.h"
#include "fields/column_table.h"

namespace vantorell {

namespace {

// assignment = name "=" expression
// The right-hand side is evaluated first, so A=B=2 creates B before A. The
// name is still in the sentinel row: the "=" after it is no name.
bool parseAssignment(Session& s, TokenCode token, int32_t row, double& result) {
  SymbolTable& symbols = s.program.symbols;
  char name[kNameLength];
  size_t length = 0;
  if (token == tok::UndefinedName) length = symbols.rows[0].nameText().copy(name, kNameLength);
  nextToken(s);
  double value;
  if (!parseExpression(s, value)) return false;
  if (token == tok::UndefinedName) {
    if (symbols.lastRow >= kLastTableRow) {
      reportError(s, ErrorCategory::TableFull, msg::kTableFull);
      return false;
    }
    row = addVariable(symbols, std::string_view(name, length));
  }
  if (row == kStackRow) {
    pushValue(s, value);
  } else {
    symbols.rows[row].value = value;
  }
  result = value;
  return true;
}

// reading = name; STACK pops the value stack.
bool readName(Session& s, TokenCode token, int32_t row, double& result) {
  if (token == tok::UndefinedName) {
    reportError(s, ErrorCategory::Symbol, msg::kUnrecognizedId);
    return false;
  }
  result = row == kStackRow ? popValue(s) : s.program.symbols.rows[row].value;
  return true;
}

// A failed evaluation marks the line and the pass-2 run unclean and withdraws
// the retry of pass 2 unless it failed for a name that a later pass may know.
void failEvaluation(Session& s) {
  s.line.lineClean = false;
  s.run.passTwoClean = false;
  invalidate(s);
  if (s.program.currentCategory != ErrorCategory::Symbol || s.run.finalPass) {
    s.program.retryAllowed = false;
  }
}

}  // namespace

// factor = number | name [ "=" expression ] | function parenthesized
//        | "LASTX" | parenthesized
bool parseFactor(Session& s, double& result) {
  LexerState& lexer = s.scratch.lexer;
  switch (lexer.token) {
    case tok::Number:
      result = lexer.numberValue;
      nextToken(s);
      return true;
    case tok::ValueName:
    case tok::UndefinedName: {
      const TokenCode token = lexer.token;
      const int32_t row = lexer.nameRow;
      nextToken(s);
      if (lexer.token == '=') return parseAssignment(s, token, row, result);
      return readName(s, token, row, result);
    }
    case tok::FunctionName: {
      int32_t row = lexer.nameRow;
      nextToken(s);
      return callBuiltin(s, row, result);
    }
    case tok::Lastx:
      nextToken(s);
      result = s.program.symbols.lastxValue;
      return true;
    default:
      return parseParenthesized(s, result);
  }
}

bool evaluateText(Session& s, std::string_view text, double& result) {
  primeLexer(s, text);
  double value;
  if (parseExpression(s, value)) {
    result = value;
    storeAnswer(s, value);
    return true;
  }
  result = 0.0;
  failEvaluation(s);
  return false;
}

}  // namespace vantorell
