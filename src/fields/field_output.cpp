#include "fields/field_output.h"

#include <algorithm>
#include <cstring>

#include "core/files.h"
#include "core/messages.h"
#include "core/report.h"
#include "core/text.h"
#include "expr/evaluator.h"
#include "fields/column_table.h"
#include "fields/number_text.h"
#include "session.h"

namespace vantorell {

namespace {

// The number texts of fields fit: width and precision are at most kMaxFormatWidth.
static_assert(kNumberTextRoom > kMaxFormatWidth + 320);

// Blanks the zeros at the end of a fraction, and then a point left last,
// keeping the text's width. Only a text that ends in a zero or a point has
// anything to blank, so only that one is searched for its point.
void blankTrailingZeros(char* number, size_t length) {
  if (length == 0) return;
  size_t at = length - 1;
  if (number[at] != '0' && number[at] != '.') return;
  if (std::memchr(number, '.', length) == nullptr) return;
  while (at > 0 && number[at] == '0') number[at--] = ' ';
  if (number[at] == '.') number[at] = ' ';
}

// Writes value in format into number (kNumberTextRoom bytes) and returns its length.
size_t writeNumber(const NumberFormat& format, double value, char* number) {
  return format.general ? writeGeneral(value, number) : writeFixed(format.fixed, value, number);
}

// Evaluates text for the current field; a failure also takes their totals
// from the columns that cover the field.
bool evaluateHere(Session& s, std::string_view text, double& value) {
  if (evaluateText(s, text, value)) return true;
  invalidate(s);
  return false;
}

// Expands the ",," embedded expressions of a P field's text into message;
// a single comma is left out.
void buildMessage(Session& s, std::string_view text, std::string& message) {
  message.clear();
  s.line.options.suppressValue = false;
  s.line.options.ownWidth = true;  // embedded values at their own width
  size_t at = 0;
  while (at < text.size()) {
    char c = text[at];
    if (c != ',') {
      message.push_back(c);
      ++at;
      continue;
    }
    if (at + 1 == text.size()) break;  // a comma at the end ends the message
    if (text[at + 1] != ',') {
      message.push_back(text[at + 1]);  // a single comma is left out
      at += 2;
      continue;
    }
    // An embedded expression runs to the next ",,". Without one it is
    // empty, and the walk goes on right after the opening ",,".
    std::string_view expression;
    size_t next = at + 2;
    long close = findTextFrom(text, ",,", at + 2);
    if (close >= 0) {
      expression = text.substr(at + 2, static_cast<size_t>(close) - (at + 2));
      next = static_cast<size_t>(close) + 2;
    }
    double v = 0.0;
    evaluateHere(s, expression, v);
    formatResult(s, message, v);
    at = next;
  }
}

void sendMessage(Session& s, std::string_view text) {
  if (s.program.options.safe && mapDeviceName(s.program.names.messageDevice) != "CON") {
    reportOncePerLine(s, ErrorCategory::Macro, msg::kMessageDeviceRefused);  // and dropped
    return;
  }
  std::string& message = s.scratch.field.message;
  buildMessage(s, text, message);
  translateCarets(message);
  sendToMessageDevice(s, message);
}

}  // namespace

void writeNumberText(const NumberFormat& format, double value, std::string& out) {
  char number[kNumberTextRoom];
  out.assign(number, writeNumber(format, value, number));
}

// The text is made whole in one buffer, blanks and fill included, and
// appended in one copy.
void formatResult(Session& s, std::string& out, double value) {
  const FieldOptions& o = s.line.options;
  const size_t width = s.line.fieldText.size();
  if (o.suppressValue || (o.blankIfZero && value == 0.0)) {
    out.append(width, ' ');
    return;
  }
  char text[kNumberTextRoom + 16];  // room for the fill's last block
  const size_t length = writeNumber(s.program.format, value, text);
  if (!s.program.format.keepTrailingZeros) blankTrailingZeros(text, length);
  const size_t filled = o.ownWidth ? length : std::max(length, width);
  const size_t inText = std::min(filled, kNumberTextRoom);
  fillBlocks(text + length, inText - length, ' ');
  out.append(text, inText);
  if (filled > inText) out.append(filled - inText, ' ');  // a field wider than the buffer
}

double assignValue(Session& s, std::string_view name, double value) {
  std::string& assignment = s.scratch.field.assignment;
  char number[kNumberTextRoom];
  size_t length = writeFixed(FixedFormat{}, value, number);
  assignment.assign(name);
  assignment.push_back('=');
  assignment.append(number, length);
  double result = 0.0;
  evaluateHere(s, assignment, result);
  return result;
}

void evaluateField(Session& s, std::string_view text) {
  const FieldOptions& o = s.line.options;
  LineState& line = s.line;
  if (o.evaluate) {
    double value = 0.0;
    evaluateHere(s, text, value);
    if (o.countsInTotals) {
      recordValue(s, value);
      line.lineTotal += value;
    }
  }
  if (o.columnTotal) line.lineTotal += assignTotal(s);
  if (o.assignLineTotal) {
    double value = assignValue(s, text, line.lineTotal);
    if (o.countsInTotals) recordValue(s, value);
  }
}

void renderField(Session& s, std::string_view text, std::string& out) {
  FieldOptions& o = s.line.options;
  LineState& line = s.line;
  double value = 0.0;
  if (!o.evaluate && !o.columnTotal && !o.assignLineTotal) {
    o.suppressValue = true;                          // E, F, M and P fields show blanks
    if (!o.deleteLine) formatResult(s, out, value);  // a deleted line is not written
  } else {
    evaluateHere(s, text, value);
    if (o.assignLineTotal) {
      o.suppressValue = false;  // an L field always shows its total
      value = assignValue(s, text, line.lineTotal);
    }
    if (o.countsInTotals && !o.columnTotal) recordValue(s, value);
    if (o.countsInTotals && !o.assignLineTotal) line.lineTotal += value;
    if (o.zeroDeletesLine && value == 0.0) o.deleteLine = true;
    formatResult(s, out, value);
  }
  if (o.printMessage) sendMessage(s, text);
  if (o.setMessageDevice) {
    s.program.names.messageDevice.assign(text.empty() ? text : text.substr(1));
  }
}

}  // namespace vantorell
