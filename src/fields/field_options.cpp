#include "fields/field_options.h"

#include <string_view>

#include "session.h"
#include "core/text.h"
#include "fields/column_table.h"
#include "fields/field_output.h"

namespace vantorell {

namespace {

// Acts on one option letter (already upper-case). Returns false when the
// letter ends the prefix instead. contents and at are needed by F, which
// reads the rest of the contents as its format.
bool applyOption(Session& s, char letter, std::string& contents, size_t at) {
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
      setNumberFormat(s, contents, at + 1);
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
    default:  // G H I J K N Q R U V W X Y
      return false;
  }
}

// Reads the option letters at the start of contents as readOptionPrefix
// does, up to an F, which this stops at: F is the one letter that rewrites
// the contents, and the fields without one need no copy of them.
size_t readLettersBeforeFormat(Session& s, std::string_view contents) {
  std::string unused;
  size_t at = 0;
  while (at < contents.size()) {
    char letter = upperCase(contents[at]);
    if (letter == 'F' || letter < 'A' || letter > 'Z' || !applyOption(s, letter, unused, at)) break;
    ++at;
  }
  return at;
}

}  // namespace

void resetFieldOptions(Session& s) {
  FieldOptions& o = s.line.options;
  o.evaluate = true;
  o.suppressValue = false;
  o.ownWidth = false;
  o.countsInTotals = true;
  o.columnTotal = false;
  o.columnStart = false;
  o.blankIfZero = false;
  o.assignLineTotal = false;
  o.printMessage = false;
  o.setMessageDevice = false;
}

size_t readOptionPrefix(Session& s, std::string& contents) {
  size_t at = 0;
  while (at < contents.size()) {
    char letter = upperCase(contents[at]);
    if (letter < 'A' || letter > 'Z' || !applyOption(s, letter, contents, at)) break;
    ++at;
  }
  return at;
}

void processField(Session& s, std::string& result) {
  result.clear();
  const std::string& fieldText = s.line.fieldText;
  // fieldText is always "[[", the contents and "]]".
  const std::string_view contentsInField =
      std::string_view(fieldText).substr(2, fieldText.size() - 4);
  resetFieldOptions(s);
  std::string_view text;
  const size_t prefix = readLettersBeforeFormat(s, contentsInField);
  if (prefix < contentsInField.size() && upperCase(contentsInField[prefix]) == 'F') {
    // The F option upper-cases the rest of the contents, so they are read
    // again from a copy.
    std::string& contents = s.scratch.field.contents;
    contents.assign(contentsInField);
    resetFieldOptions(s);
    text = std::string_view(contents).substr(readOptionPrefix(s, contents));
  } else {
    text = contentsInField.substr(prefix);
  }

  const FieldOptions& o = s.line.options;
  if (o.printMessage && !s.program.consoleUsed) {
    if (s.showsProgress()) s.platform.console().write("\n");  // ends the row of progress stars
    s.program.consoleUsed = true;
  }

  if (s.inPassOne()) {
    if (o.columnTotal) registerTotal(s, text);
    if (o.columnStart) registerStart(s);
    result = fieldText;
  } else if (s.inPassTwo()) {
    evaluateField(s, text);
  } else {
    renderField(s, text, result);
  }
}

void setNumberFormat(Session& s, std::string& text, size_t from) {
  NumberFormat& format = s.program.format;
  format.keepTrailingZeros = false;
  std::string& f = format.numberFormat;
  f.clear();
  f.push_back('%');
  size_t kept = 0;
  for (size_t i = from; i < text.size(); ++i) {
    char c = upperCase(text[i]);
    text[i] = c;
    if (c == 'T') {
      format.keepTrailingZeros = true;
    } else if ((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == '#') {
      // A longer F format keeps its first characters: the format has
      // room for seven.
      if (kept < kMaxFormatCharacters) {
        f.push_back(c);
        ++kept;
      }
    }
  }
  f.push_back('f');
}

}  // namespace vantorell
