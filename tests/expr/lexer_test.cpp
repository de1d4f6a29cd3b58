/*
 * Runs short texts through the lexer and checks the tokens that come out. One helper primes the
 * lexer, steps it to tok::End and writes each token as a short word, so a whole stream compares as
 * one string; the later tests read the lexer's state directly. Names resolve against the session's
 * symbol table, so a name's token depends on what that Calculator has assigned before.
 */
#include "expr/lexer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "calculator.h"

namespace vantorell {
namespace {

using testing::Calculator;

// The tokens of a text, written N<value>, F<row>, V<row>, U (undefined
// name), L (LASTX), ? (illegal symbol) or the operator's own character.
std::string tokens(Calculator& calc, std::string_view text) {
  Session& s = calc.s;
  primeLexer(s.program.symbols, s.scratch.lexer, text);
  std::string out;
  // primeLexer has already read the first token, so the loop looks before it advances. The bound
  // of 40 ends the test even if tok::End never comes.
  for (int i = 0; i < 40 && s.scratch.lexer.token != tok::End;
       ++i, nextToken(s.program.symbols, s.scratch.lexer)) {
    const LexerState& lexer = s.scratch.lexer;
    if (!out.empty()) out += ' ';
    char item[48];
    switch (lexer.token) {
      case tok::Number:
        std::snprintf(item, sizeof item, "N%.12g", lexer.numberValue);
        break;
      case tok::FunctionName:
        std::snprintf(item, sizeof item, "F%d", lexer.nameRow);
        break;
      case tok::ValueName:
        std::snprintf(item, sizeof item, "V%d", lexer.nameRow);
        break;
      case tok::UndefinedName:
        std::snprintf(item, sizeof item, "U");
        break;
      case tok::Lastx:
        std::snprintf(item, sizeof item, "L");
        break;
      case tok::IllegalSymbol:
        std::snprintf(item, sizeof item, "?");
        break;
      default:
        // An operator's token value is its own character, so %c prints it.
        std::snprintf(item, sizeof item, "%c", lexer.token);
    }
    out += item;
  }
  return out;
}

// Numbers take no exponent: "1E5" is 1 and the unknown name E5, while "1E" ends in the built-in E,
// row 11. Tabs are skipped before the first token but illegal after one. The last text holds a NUL
// inside its length of 4, and reading stops there.
TEST(Lexer, Tokens) {
  const std::pair<std::string, std::string> cases[] = {
      {"sin Sin SIN", "F1 F1 F1"},
      {"pi", "V12"},
      {"X1", "U"},
      {"1X", "N1 U"},
      {"1E5", "N1 U"},
      {"1E", "N1 V11"},
      {"lastx LASTX1 LAST", "L U U"},
      {"12.", "N12"},
      {"12.+", "N12 +"},
      {".5", "N0.5"},
      {".", "?"},
      {". 5", "? N5"},
      {".x", "? U"},
      {"1.2.3", "N1.2 N0.3"},
      {"2+3", "N2 + N3"},
      {"2  +  3", "N2 + N3"},
      {"2\t+3", "N2 ? + N3"},
      {"\t \t2", "N2"},
      {"`_#\"", "? ? ? ?"},
      {"\x80\xff~", "? ? ?"},
      {"a`b", "U ? U"},
      {"+-^/\\*()=,&|'", "+ - ^ / \\ * ( ) = , & | '"},
      {"SUM COUNT ANSWER STACK E", "V41 V42 V9 V10 V11"},
      {"average clear", "F43 F46"},
      {std::string("1\0+2", 4), "N1"},
  };
  for (const auto& [text, expected] : cases) {
    Calculator calc;
    EXPECT_EQ(tokens(calc, text), expected) << text;
  }
}

// The first nextToken passes the 7 and reaches the end; the other four must stay there.
TEST(Lexer, EndRepeatsForever) {
  Calculator calc;
  primeLexer(calc.s.program.symbols, calc.s.scratch.lexer, "7");
  for (int i = 0; i < 5; ++i) nextToken(calc.s.program.symbols, calc.s.scratch.lexer);
  EXPECT_EQ(calc.s.scratch.lexer.token, tok::End);
  EXPECT_EQ(calc.s.scratch.lexer.current, 0);
}

// Digits beyond the tenth are dropped, not rounded, counted separately on each side of the point
// and without leading zeros: 14 nines give ten nines and four zeros.
TEST(Lexer, NumberLimits) {
  const std::pair<const char*, double> cases[] = {
      {"0.12345678901", 0.123456789},
      {"1.234567890123", 1.0 + 0.2345678901},  // ten digits after the point
      {".0000000001", 1.0 / 10000000000.0},
      {".00000000012345678901", 123456789.0 / 1e18},
      {"1234567890", 1234567890.0},
      {"12345678901", 12345678900.0},  // an integer part keeps its magnitude
      {"99999999999999", 99999999990000.0},
      {"0000000000001", 1.0},
      {"0.1", 0.1},
      {"1000000000", 1000000000.0},  // the tenth digit is the last one kept
      {"10000000000", 10000000000.0},
      {"999999999.5", 999999999.5},
      {"0.99999999999", 9999999999.0 / 1e10},
      {"7", 7.0},
  };
  for (const auto& [text, expected] : cases) {
    Calculator calc;
    primeLexer(calc.s.program.symbols, calc.s.scratch.lexer, text);
    EXPECT_EQ(calc.s.scratch.lexer.token, tok::Number) << text;
    EXPECT_EQ(calc.s.scratch.lexer.numberValue, expected) << text;
  }
}

TEST(Lexer, NamesAreCutToTenCharacters) {
  Calculator calc;
  EXPECT_EQ(calc.eval("ABCDEFGHIJKL=5"), 5);
  EXPECT_EQ(calc.eval("abcdefghijxy"), 5);
  primeLexer(calc.s.program.symbols, calc.s.scratch.lexer, "abcdefghijxy+1");
  EXPECT_EQ(calc.s.scratch.lexer.nameText(), "ABCDEFGHIJ");
  EXPECT_EQ(calc.s.program.symbols.rows[0].nameText(), "");
  // The 26 letters and ten digits after them make one name; its tail is discarded, not read as a
  // second token. Row 47 is the first after the built-in rows.
  EXPECT_EQ(tokens(calc, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789+1"), "V47 + N1");
}

}  // namespace
}  // namespace vantorell
