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

// The F options of a prefix ending at `end`: the last one's rest sets the
// number format; returns the rest of the text upper-cased (copied to scratch
// only when it holds a lower-case letter).
std::string_view applyFormatOptions(Session& s, std::string_view contents, size_t lastF,
                                    size_t end) {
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

}  // namespace

void resetFieldOptions(Session& s) {
  s.line.options.flags = 0;
}

namespace {

// What an option letter does beside its flags, in bits above theirs: D and Z
// mark the whole line, an F reads the number format.
constexpr uint16_t kDeletesLine = 1 << 13;
constexpr uint16_t kZeroDeletesLine = 1 << 14;
constexpr uint16_t kFormatLetter = 1 << 15;
constexpr uint16_t kFieldFlags = kDeletesLine - 1;
static_assert(field::SetMessageDevice < kDeletesLine);

struct OptionLetter {
  char letter;
  uint16_t effect;
};
constexpr OptionLetter kOptionEffects[] = {
    {'A', field::NotCounted},
    {'B', field::BlankIfZero},
    {'C', field::ColumnStart},
    {'D', kDeletesLine},
    {'E', field::NoEvaluate},
    {'F', field::SuppressValue | field::NoEvaluate | kFormatLetter},
    {'L', field::AssignLineTotal | field::NoEvaluate},
    {'M', field::SetMessageDevice | field::NoEvaluate},
    {'O', field::OwnWidth},
    {'P', field::PrintMessage | field::NoEvaluate},
    {'S', field::SuppressValue},
    {'T', field::ColumnTotal | field::NoEvaluate},
    {'Z', kZeroDeletesLine},
};

// The effect of each option letter by its byte in either case; 0 for every
// other character, which ends the prefix.
constexpr std::array<uint16_t, 256> kOptionTable = [] {
  std::array<uint16_t, 256> table{};
  for (const OptionLetter& o : kOptionEffects) {
    table[static_cast<uint8_t>(o.letter)] = o.effect;
    table[static_cast<uint8_t>(o.letter + ('a' - 'A'))] = o.effect;
  }
  return table;
}();

uint16_t optionEffect(char c) {
  return kOptionTable[static_cast<uint8_t>(c)];
}

// readOptionPrefix for contents that begin with an option letter.
std::string_view readOptionLetters(Session& s, std::string_view contents) {
  uint16_t effects = 0;
  size_t at = 0;
  for (; at < contents.size(); ++at) {
    const uint16_t effect = optionEffect(contents[at]);
    if (effect == 0) break;
    effects |= effect;
  }
  FieldOptions& o = s.line.options;
  o.set(effects & kFieldFlags);
  if ((effects & kDeletesLine) != 0) o.deleteLine = true;
  if ((effects & kZeroDeletesLine) != 0) o.zeroDeletesLine = true;
  if ((effects & kFormatLetter) != 0) {
    size_t lastF = at - 1;  // an F is among the letters, so the walk back finds one
    while ((optionEffect(contents[lastF]) & kFormatLetter) == 0) --lastF;
    return applyFormatOptions(s, contents, lastF, at);
  }
  return {contents.data() + at, contents.size() - at};  // at is within contents
}

}  // namespace

// A field that begins with a character that is no option letter, as most
// begin with a blank, has no prefix.
std::string_view readOptionPrefix(Session& s, std::string_view contents) {
  if (contents.empty() || optionEffect(contents[0]) == 0) return contents;
  return readOptionLetters(s, contents);
}

namespace {

// Hands the field to its pass's treatment.
void treatField(Session& s, std::string_view text, std::string& out) {
  const FieldOptions& o = s.line.options;
  if (s.pass.which == Pass::One) {
    if (o.any(field::ColumnTotal)) registerTotal(s, text);
    if (o.any(field::ColumnStart)) registerStart(s);
  } else if (s.pass.which == Pass::Two) {
    if (!showsBlanks(o.flags)) evaluateField(s, text);
  } else if (showsBlanks(o.flags) && !o.any(field::PrintMessage | field::SetMessageDevice)) {
    showBlanks(s, out);  // nothing to evaluate and no message to send
  } else {
    renderField(s, text, out);
  }
}

// treatField for the first P field that uses the console, which ends the row
// of progress stars first.
void treatFirstMessage(Session& s, std::string_view text, std::string& out) {
  if (s.showsProgress()) s.platform.console().write("\n");
  s.program.consoleUsed = true;
  treatField(s, text, out);
}

}  // namespace

void processField(Session& s, std::string& out) {
  const std::string_view fieldText = s.line.fieldText;
  resetFieldOptions(s);
  // fieldText is always "[[", the contents and "]]".
  const std::string_view text =
      readOptionPrefix(s, std::string_view(fieldText.data() + 2, fieldText.size() - 4));
  if (s.line.options.any(field::PrintMessage) && !s.program.consoleUsed) {
    treatFirstMessage(s, text, out);
  } else {
    treatField(s, text, out);
  }
}

void setNumberFormat(Session& s, std::string& text, size_t from) {
  for (size_t i = from; i < text.size(); ++i) text[i] = upperCase(text[i]);
  readNumberFormat(s, std::string_view(text).substr(std::min(from, text.size())));
}

}  // namespace vantorell
