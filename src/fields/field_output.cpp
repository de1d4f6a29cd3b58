#include "fields/field_output.h"

#include <algorithm>
#include <cstring>

#include "core/decimal_comma.h"
#include "core/files.h"
#include "core/messages.h"
#include "core/report.h"
#include "core/text.h"
#include "expr/evaluator.h"
#include "expr/warnings.h"
#include "fields/column_table.h"
#include "fields/number_text.h"
#include "session.h"

namespace vantorell {

namespace {

// The number texts of fields fit: width and precision are at most kMaxFormatWidth.
static_assert(kNumberTextRoom > kMaxFormatWidth + 320);

// The length of number without the zeros that end a fraction and then a point
// left last; the field's fill takes their place.
size_t withoutTrailingZeros(const char* number, size_t length) {
  size_t end = length;  // the zeros at the end are those from end on
  while (end > 0 && number[end - 1] == '0') --end;
  if (end == 0 || (end == length && number[end - 1] != '.')) return length;
  size_t point = end - 1;
  while (point > 0 && number[point] != '.') --point;
  if (number[point] != '.') return length;
  return number[end - 1] == '.' ? end - 1 : end;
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

// A counting field's value joins the columns that cover it. Pass 3 also
// looks whether a field at no column overlaps one.
void recordCounted(Session& s, double value) {
  ColumnTable& columns = s.program.columns;
  if (findColumn(columns, s.line.column) != nullptr) {
    recordValue(s, value);
  } else if (s.pass.which == Pass::Three && !columns.columnAt.empty() &&
             mayOverlapColumn(columns, s.line.column, s.line.fieldText.size())) [[unlikely]] {
    if (fieldWarningsShown(s)) warnIfBesideColumn(s);
  }
}

// Expands the ",," embedded expressions of a P field's text into message;
// a single comma is left out.
void buildMessage(Session& s, std::string_view text, std::string& message) {
  message.clear();
  s.line.options.clear(field::SuppressValue);
  s.line.options.set(field::OwnWidth);  // embedded values at their own width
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
    appendResult(s, message, v);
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

// The value written is wider than its field, so the rest of its line moves
// right; pass 3 says so, in the line it writes.
void warnWiderThanField(Session& s, std::string_view number, size_t length, size_t width) {
  if (!fieldWarningsShown(s)) return;
  // Where nothing but blanks follows the field, nothing moves.
  const std::string_view text = s.line.text;
  const std::string_view field = s.line.fieldText;
  const size_t after = static_cast<size_t>(field.data() - text.data()) + field.size();
  size_t at = std::min(after, text.size());
  while (at < text.size() && (text[at] == ' ' || (text[at] >= '\t' && text[at] <= '\r'))) ++at;
  if (at == text.size()) return;
  if (!s.reporter.warningDue(WarningKind::WiderThanField)) return;
  while (!number.empty() && number.front() == ' ') number.remove_prefix(1);
  s.reporter.warning("value " + std::string(number) + " takes " + std::to_string(length) +
                         " characters, its field " + std::to_string(width) +
                         "; the rest of the line moves right",
                     true);
}

}  // namespace

void writeNumberText(const NumberFormat& format, double value, std::string& out) {
  char number[kNumberTextRoom];
  out.assign(number, writeNumber(format, value, number));
}

void appendResult(Session& s, std::string& out, double value) {
  const FieldOptions& o = s.line.options;
  const size_t width = s.line.fieldText.size();
  if (o.any(field::SuppressValue) || (o.any(field::BlankIfZero) && value == 0.0)) {
    out.append(width, ' ');
    return;
  }
  char text[kNumberTextRoom];
  const size_t length = writeNumber(s.program.format, value, text);
  const size_t kept =
      s.program.format.keepTrailingZeros ? length : withoutTrailingZeros(text, length);
  if (s.program.options.decimalComma) [[unlikely]]
    useDecimalComma(text, kept);
  const size_t filled = o.any(field::OwnWidth) ? length : std::max(length, width);
  if (filled > width && !o.any(field::OwnWidth) && !o.deleteLine) [[unlikely]] {
    warnWiderThanField(s, std::string_view(text, kept), filled, width);
  }
  const size_t inText = std::min(filled, kNumberTextRoom);
  std::memset(text + kept, ' ', inText - kept);  // blanks in place of the zeros left out, too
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
  LineState& line = s.line;
  const uint16_t flags = line.options.flags;  // no evaluation changes them
  if ((flags & field::NoEvaluate) == 0) {
    double value = 0.0;
    evaluateHere(s, text, value);
    if ((flags & field::NotCounted) == 0) {
      recordCounted(s, value);
      line.lineTotal += value;
    }
  }
  if ((flags & (field::ColumnTotal | field::AssignLineTotal)) == 0) return;
  if ((flags & field::ColumnTotal) != 0) line.lineTotal += assignTotal(s);
  if ((flags & field::AssignLineTotal) != 0) {
    double value = assignValue(s, text, line.lineTotal);
    if ((flags & field::NotCounted) == 0) recordCounted(s, value);
  }
}

void showBlanks(Session& s, std::string& out) {
  FieldOptions& o = s.line.options;
  o.set(field::SuppressValue);
  if (!o.deleteLine) appendResult(s, out, 0.0);  // a deleted line is not written
}

void renderField(Session& s, std::string_view text, std::string& out) {
  LineState& line = s.line;
  FieldOptions& o = line.options;
  const uint16_t flags = o.flags;  // as the letters left them: only SuppressValue changes
  if (showsBlanks(flags)) {
    showBlanks(s, out);
  } else {
    double value = 0.0;
    evaluateHere(s, text, value);
    if ((flags & field::AssignLineTotal) != 0) {
      o.clear(field::SuppressValue);  // an L field always shows its total
      value = assignValue(s, text, line.lineTotal);
    }
    if ((flags & (field::NotCounted | field::ColumnTotal)) == 0) recordCounted(s, value);
    if ((flags & (field::NotCounted | field::AssignLineTotal)) == 0) line.lineTotal += value;
    if (o.zeroDeletesLine && value == 0.0) o.deleteLine = true;
    if ((flags & (field::ColumnTotal | field::ColumnStart)) != 0 && fieldWarningsShown(s)) {
      if ((flags & field::ColumnTotal) != 0) warnIfTotalSumsNothing(s, text);
      if ((flags & field::ColumnStart) != 0) warnIfColumnUnclaimed(s);
    }
    appendResult(s, out, value);
  }
  if ((flags & (field::PrintMessage | field::SetMessageDevice)) == 0) return;
  if ((flags & field::PrintMessage) != 0) sendMessage(s, text);
  if ((flags & field::SetMessageDevice) != 0) {
    s.program.names.messageDevice.assign(text.empty() ? text : text.substr(1));
  }
}

}  // namespace vantorell
