// The lexer of the expression language: one character at a time, upper-cased
// as read, one token of lookahead, names classified through the symbol table
// the moment they are scanned.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vantorell {

struct Session;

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

// An assignment whose right-hand side is being read, and what the operand
// it stands in makes of the value: it negates it, or applies op to left and it.
struct OpenAssignment {
  TokenCode token = tok::End;  // ValueName or UndefinedName
  uint8_t nameLength = 0;
  char op = 0;  // 0 when the assignment is the operand's first factor
  bool negate = false;
  std::array<char, kNameLength> name{};  // an undefined name, kept aside
  int32_t row = 0;
  double left = 0.0;
};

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
  // The last name read that no row holds, kept aside from the names after it
  // for the report that names it.
  std::array<char, kNameLength> unknownName{};
  uint8_t unknownLength = 0;
  // How many expressions are open inside one another (parentheses, function
  // arguments, right-hand sides of assignments); bounds the parser's recursion.
  int32_t nesting = 0;
  // The assignment that opened each nesting, read without a recursion.
  std::array<OpenAssignment, kMaxNesting> open{};

  std::string_view nameText() const { return {name.data(), nameLength}; }
};

// Scans the token after current from the text; nextToken's road when
// nothing was read ahead.
void scanNextToken(Session& s);

// Makes the token read ahead with a name or a number current, if there is one.
inline bool takeFollowing(LexerState& lexer) {
  if (lexer.following == tok::None) return false;
  lexer.token = lexer.following;
  lexer.following = tok::None;
  return true;
}

// Makes the next token current; lexer is s.scratch.lexer. Inline, so that
// the token read ahead with a name or a number is taken without a call.
inline void nextToken(Session& s, LexerState& lexer) {
  if (!takeFollowing(lexer)) scanNextToken(s);
}

}  // namespace vantorell
