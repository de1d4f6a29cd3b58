#include "fields/field_options.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

#include "core/text.h"
#include "fields/column_table.h"
#include "fields/field_output.h"
#include "session.h"

namespace vantorell {

namespace {

// Reads the digits at `at` as a count, at most kMaxFormatWidth, and moves past them.
int readCount(std::string_view collected, size_t& at) {
  int count = 0;
  while (at < collected.size() && collected[at] >= '0' && collected[at] <= '9') {
    count = std::min(count * 10 + (collected[at] - '0'), kMaxFormatWidth);
    ++at;
  }
  return count;
}

// The conversion that the characters an F option collected stand for: their
// leading flags ("-", "+", "#", "0"), width, point and precision, in that
// order; whatever follows is ignored ("8-2" is a width of 8).
FixedFormat readFixedFormat(std::string_view collected) {
  FixedFormat fixed;
  size_t at = 0;
  for (; at < collected.size(); ++at) {
    const char c = collected[at];
    if (c == '-') {
      fixed.leftAlign = true;
    } else if (c == '+') {
      fixed.plusSign = true;
    } else if (c == '#') {
      fixed.alternate = true;
    } else if (c == '0') {
      fixed.zeroFill = true;
    } else {
      break;
    }
  }
  fixed.width = readCount(collected, at);
  if (at < collected.size() && collected[at] == '.') {
    ++at;
    fixed.precision = readCount(collected, at);  // a point without digits is precision 0
  }
  return fixed;
}

// Reads the number format from the characters an F option is followed by,
// in either case: each T keeps trailing zeros, and the first characters of
// the width, point, places and flags make the conversion.
void readNumberFormat(Session& s, std::string_view rest) {
  NumberFormat& format = s.program.format;
  format.keepTrailingZeros = false;
  char collected[kMaxFormatCharacters];
  size_t kept = 0;
  for (const char c : rest) {
    if (c == 'T' || c == 't') {
      format.keepTrailingZeros = true;
    } else if ((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == '#') {
      // A longer format keeps its first characters.
      if (kept < kMaxFormatCharacters) collected[kept++] = c;
    }
  }
  format.general = false;
  format.fixed = readFixedFormat(std::string_view(collected, kept));
}

// The F options of a prefix that ends at `end`: the last one's rest sets the
// number format, and the text after the prefix is upper-cased, in a copy in
// scratch when it holds a lower-case letter. Kept out of line: the other
// letters only set flags.
[[gnu::noinline]] std::string_view applyFormatOptions(Session& s, std::string_view contents,
                                                      size_t lastF, size_t end) {
  readNumberFormat(s, contents.substr(lastF + 1));
  const std::string_view text = contents.substr(end);
  if (std::none_of(text.begin(), text.end(), [](char c) { return c >= 'a' && c <= 'z'; })) {
    return text;  // already as upper-casing leaves it
  }
  std::string& rewritten = s.scratch.field.contents;
  rewritten.assign(text);
  for (char& c : rewritten) c = upperCase(c);
  return rewritten;
}

// Acts on one option letter (already upper-case) other than F, whose format
// is read once the prefix is known. Returns false for 0, which ends the prefix.
bool applyOption(Session& s, char letter) {
  FieldOptions& o = s.line.options;
  switch (letter) {
    case 'A':
      o.countsInTotals = false;
      return true;
    case 'B':
      o.blankIfZero = true;
      return true;
    case 'C':
      o.columnStart = true;
      return true;
    case 'D':
      o.deleteLine = true;
      return true;
    case 'E':
      o.evaluate = false;
      return true;
    case 'F':
      o.suppressValue = true;
      o.evaluate = false;
      return true;
    case 'L':
      o.assignLineTotal = true;
      o.evaluate = false;
      return true;
    case 'M':
      o.setMessageDevice = true;
      o.evaluate = false;
      return true;
    case 'O':
      o.ownWidth = true;
      return true;
    case 'P':
      o.printMessage = true;
      o.evaluate = false;
      return true;
    case 'S':
      o.suppressValue = true;
      return true;
    case 'T':
      o.columnTotal = true;
      o.evaluate = false;
      return true;
    case 'Z':
      o.zeroDeletesLine = true;
      return true;
    default:  // 0: not an option letter
      return false;
  }
}

}  // namespace

void resetFieldOptions(Session& s) {
  FieldOptions& o = s.line.options;
  FieldOptions fresh;
  fresh.deleteLine = o.deleteLine;
  fresh.zeroDeletesLine = o.zeroDeletesLine;
  o = fresh;
}

namespace {

// The option letters, upper-cased, by their byte in either case; 0 for every
// other character, which ends the prefix.
constexpr std::array<char, 256> kOptionLetters = [] {
  std::array<char, 256> table{};
  for (char letter : std::string_view("ABCDEFLMOPSTZ")) {
    table[static_cast<uint8_t>(letter)] = letter;
    table[static_cast<uint8_t>(letter + ('a' - 'A'))] = letter;
  }
  return table;
}();

char optionLetter(char c) {
  return kOptionLetters[static_cast<uint8_t>(c)];
}

// readOptionPrefix for contents that begin with an option letter.
[[gnu::noinline]] std::string_view readOptionLetters(Session& s, std::string_view contents) {
  size_t lastF = std::string_view::npos;
  size_t at = 0;
  for (; at < contents.size(); ++at) {
    const char letter = optionLetter(contents[at]);
    if (!applyOption(s, letter)) break;
    if (letter == 'F') lastF = at;
  }
  if (lastF != std::string_view::npos) return applyFormatOptions(s, contents, lastF, at);
  return {contents.data() + at, contents.size() - at};  // at is within contents
}

}  // namespace

// Most fields begin with a blank, so the letters are looked for only after a
// look at the first character, with no call.
std::string_view readOptionPrefix(Session& s, std::string_view contents) {
  if (contents.empty() || optionLetter(contents[0]) == 0) return contents;
  return readOptionLetters(s, contents);
}

void processField(Session& s, std::string& out) {
  const std::string_view fieldText = s.line.fieldText;
  resetFieldOptions(s);
  // fieldText is always "[[", the contents and "]]".
  const std::string_view text =
      readOptionPrefix(s, std::string_view(fieldText.data() + 2, fieldText.size() - 4));

  const FieldOptions& o = s.line.options;
  if (o.printMessage && !s.program.consoleUsed) {
    if (s.showsProgress()) s.platform.console().write("\n");  // ends the row of progress stars
    s.program.consoleUsed = true;
  }

  if (s.inPassOne()) {
    if (o.columnTotal) registerTotal(s, text);
    if (o.columnStart) registerStart(s);
  } else if (s.inPassTwo()) {
    evaluateField(s, text);
  } else {
    renderField(s, text, out);
  }
}

void setNumberFormat(Session& s, std::string& text, size_t from) {
  for (size_t i = from; i < text.size(); ++i) text[i] = upperCase(text[i]);
  readNumberFormat(s, std::string_view(text).substr(std::min(from, text.size())));
}

}  // namespace vantorell
