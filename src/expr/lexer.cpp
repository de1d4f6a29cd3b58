#include "expr/lexer.h"

#include <array>
#include <cstdint>
#include <string_view>

#include "core/text.h"
#include "expr/symbol_table.h"

namespace vantorell {

namespace {

// The scan of a token and its parts are always inlined, as a group, into
// nextToken's scan and primeLexer: 7.5% of the instructions of the fields
// workload of bench/run (881 M without, 815 M with).

// Digits beyond the tenth significant one no longer add to a number.
constexpr uint64_t kDigitLimit = 1000000000;

constexpr bool isLetter(char c) {
  return c >= 'A' && c <= 'Z';
}
constexpr bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// The characters that continue a name, by table (current is upper-cased).
constexpr std::array<bool, 256> kInName = [] {
  std::array<bool, 256> table{};
  for (int c = 0; c < 256; ++c) {
    table[c] = isLetter(static_cast<char>(c)) || isDigit(static_cast<char>(c));
  }
  return table;
}();

// Each byte as the lexer reads it, upper-cased, by table: the lexer reads
// every character of a text through it.
const std::array<char, 256> kUpperCased = [] {
  std::array<char, 256> table{};
  for (int c = 0; c < 256; ++c) table[c] = upperCase(static_cast<char>(c));
  return table;
}();

// Each of these characters is a token by itself.
constexpr std::string_view kOperatorSet = "+-^/\\*()=,&|'";

// The token an upper-cased character is by itself: End for NUL, itself for an
// operator, None for what begins a name or a number, else an illegal symbol.
constexpr std::array<TokenCode, 256> kSymbolToken = [] {
  std::array<TokenCode, 256> table{};
  table.fill(tok::IllegalSymbol);
  table[0] = tok::End;
  for (char c : kOperatorSet) table[static_cast<uint8_t>(c)] = static_cast<TokenCode>(c);
  for (int c = 0; c < 256; ++c) {
    if (isLetter(static_cast<char>(c)) || isDigit(static_cast<char>(c)) || c == '.') {
      table[c] = tok::None;
    }
  }
  return table;
}();

// The lexer's place in the text while one token is scanned; storeInto
// gives it back to the lexer.
struct Reader {
  std::string_view text;
  size_t position;  // of the character after current
  char current;

  explicit Reader(const LexerState& lexer)
      : text(lexer.text), position(lexer.position), current(lexer.current) {}
  // At the start of text, before its first character is read.
  explicit Reader(std::string_view text) : text(text), position(0), current(0) {}
  void storeInto(LexerState& lexer) const {
    lexer.position = position;
    lexer.current = current;
  }

  // Reads the next character into current, upper-cased; the text ends at its
  // end or at its first NUL, as a terminated text would, and reads as 0 for good.
  void advance() {
    current = position < text.size() ? kUpperCased[static_cast<uint8_t>(text[position])] : '\0';
    if (current != '\0') ++position;  // only a NUL upper-cases to NUL
  }
};

// Reads a run of digits starting at current. A fraction gives acc / scale and
// keeps ten significant digits. An integer part longer than ten digits keeps
// its magnitude: each further digit scales the value by ten without adding.
// The digits kept are summed as a whole number, as exact as the sum in
// doubles, since it stays below ten to the tenth.
[[gnu::always_inline]] inline double scanDigits(Reader& in, bool asFraction) {
  uint64_t kept = 0;
  double scale = 1.0;
  do {
    kept = kept * 10 + static_cast<uint64_t>(in.current - '0');
    scale *= 10.0;
    in.advance();
    if (!isDigit(in.current)) {
      const auto acc = static_cast<double>(kept);
      return asFraction ? acc / scale : acc;
    }
  } while (kept < kDigitLimit);
  auto acc = static_cast<double>(kept);
  do {
    if (!asFraction) acc *= 10.0;
    in.advance();
  } while (isDigit(in.current));
  return asFraction ? acc / scale : acc;
}

// number = digits [ "." [ digits ] ] | "." digits
[[gnu::always_inline]] inline void scanNumber(LexerState& lexer, Reader& in) {
  lexer.token = tok::Number;
  double value = 0.0;
  bool fractionFollows;
  if (in.current == '.') {
    in.advance();
    fractionFollows = isDigit(in.current);
    if (!fractionFollows) lexer.token = tok::IllegalSymbol;  // a lone point, consumed
  } else {
    value = scanDigits(in, false);
    if (in.current == '.') in.advance();
    fractionFollows = isDigit(in.current);
  }
  if (fractionFollows) value += scanDigits(in, true);
  lexer.numberValue = value;
}

// name = letter { letter | digit }, cut to its first ten characters,
// classified by its row in symbols.
[[gnu::always_inline]] inline void scanName(SymbolTable& symbols, LexerState& lexer, Reader& in) {
  uint8_t length = 0;
  NameHash hash;
  do {
    if (length < kNameLength) {
      lexer.name[length++] = in.current;
      hash.add(in.current);
    }
    in.advance();
  } while (kInName[static_cast<uint8_t>(in.current)]);
  lexer.nameLength = length;

  const std::string_view scanned = lexer.nameText();
  lexer.nameRow = findName(symbols, scanned, hash);
  if (lexer.nameRow == 0) {
    // LASTX is in no row, and no assignment can give it one.
    lexer.token = scanned == "LASTX" ? tok::Lastx : tok::UndefinedName;
  } else if (symbols.rows[lexer.nameRow].kind == EntryKind::Function) {
    lexer.token = tok::FunctionName;
  } else {
    lexer.token = tok::ValueName;
  }
}

// Scans the token at in.current into the lexer, skips the blanks after it and
// stores the reader back into the lexer.
[[gnu::always_inline]] inline void scanFrom(SymbolTable& symbols, LexerState& lexer, Reader& in) {
  const char c = in.current;
  if (isLetter(c)) {
    scanName(symbols, lexer, in);
  } else if (isDigit(c) || c == '.') {
    scanNumber(lexer, in);
  } else {
    lexer.token = kSymbolToken[static_cast<uint8_t>(c)];
    in.advance();
    while (in.current == ' ') in.advance();
    in.storeInto(lexer);
    return;
  }
  while (in.current == ' ') in.advance();
  // A character that begins no name and no number is a token by itself,
  // which depends on nothing else: it is read now, with the reader at hand.
  const TokenCode following = kSymbolToken[static_cast<uint8_t>(in.current)];
  if (following != tok::None) {
    lexer.following = following;
    in.advance();
    while (in.current == ' ') in.advance();
  }
  in.storeInto(lexer);
}

}  // namespace

void primeLexer(SymbolTable& symbols, LexerState& lexer, std::string_view text) {
  lexer.text = text;
  lexer.following = tok::None;
  lexer.nesting = 0;
  Reader in(text);
  do {
    in.advance();
  } while (in.current == ' ' || in.current == '\t');
  scanFrom(symbols, lexer, in);
}

void scanToken(SymbolTable& symbols, LexerState& lexer) {
  Reader in(lexer);
  scanFrom(symbols, lexer, in);
}

}  // namespace vantorell
