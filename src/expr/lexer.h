// The lexer of the expression language: one character at a time, upper-cased
// as read, one token of lookahead, names classified through the symbol table
// the moment they are scanned.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vantorell {

// An operator token is coded by its own character; the other tokens by these.
using TokenCode = uint8_t;
namespace tok {
enum : TokenCode {
  End = 0,
  Lastx = 249,
  FunctionName = 250,
  ValueName = 251,
  Number = 252,
  IllegalSymbol = 253,
  UndefinedName = 254,
  None = 255,  // no token: nothing is read ahead
};
}  // namespace tok

// Names keep their first ten characters.
inline constexpr int kNameLength = 10;

// Deepest nesting of expressions inside one another (parentheses, function
// arguments, assignments); a deeper text fails instead of exhausting the
// machine stack.
inline constexpr int kMaxNesting = 200;

struct LexerState {
  // The expression being read, which the caller keeps unchanged while it is
  // evaluated.
  std::string_view text;
  size_t position = 0;  // of the character after current
  char current = 0;
  TokenCode token = tok::End;
  // The operator or end that follows a name or a number, read with it so that
  // it becomes current without a scan of its own; None when there is none.
  TokenCode following = tok::None;
  double numberValue = 0.0;
  // The name just scanned, cut to kNameLength characters, and its row in the
  // symbol table (0 for a name in no row).
  std::array<char, kNameLength> name{};
  uint8_t nameLength = 0;
  int32_t nameRow = 0;
  // How many expressions are open inside one another (parentheses, function
  // arguments, right-hand sides of assignments); bounds the parser's recursion.
  int32_t nesting = 0;

  std::string_view nameText() const { return {name.data(), nameLength}; }
};

struct SymbolTable;

// Loads a new expression text and makes its first token current; TABs are
// skipped only here, before the first token. The caller keeps text unchanged
// while it is read.
void primeLexer(SymbolTable& symbols, LexerState& lexer, std::string_view text);

// Scans the token after current from the text, classifying a name through symbols.
void scanToken(SymbolTable& symbols, LexerState& lexer);

// Makes the next token current: the one read with a name or a number, or
// the one scanned after current.
inline void nextToken(SymbolTable& symbols, LexerState& lexer) {
  if (lexer.following == tok::None) {
    scanToken(symbols, lexer);
    return;
  }
  lexer.token = lexer.following;
  lexer.following = tok::None;
}

}  // namespace vantorell
