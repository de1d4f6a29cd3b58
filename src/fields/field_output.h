// What a calculation field does in pass 2 (evaluate, keep the line and column
// totals) and in pass 3 (render its value, delete its line, send messages).
#pragma once

#include <string>
#include <string_view>

#include "fields/field_options.h"

namespace vantorell {

struct Session;

// Whether a field with these flags is evaluated in no pass and shows blanks:
// an E, F, M or P field.
inline bool showsBlanks(uint16_t flags) {
  return (flags & (field::NoEvaluate | field::ColumnTotal | field::AssignLineTotal)) ==
         field::NoEvaluate;
}

// Pass 2: evaluates the field's text and feeds the totals; writes nothing,
// and does nothing for a field that shows blanks.
void evaluateField(Session& s, std::string_view text);

// Pass 3: evaluates the field again and appends its output text to out, and
// sends its messages.
void renderField(Session& s, std::string_view text, std::string& out);

// Pass 3 for a field that shows blanks: appends them to out, unless the
// field's line is to be deleted.
void showBlanks(Session& s, std::string& out);

// Appends to out value as the field's output text under the current options
// and number format: blanks when suppressed, trailing fraction zeros blanked
// unless kept, and filled out with blanks to the width of the field's text.
void appendResult(Session& s, std::string& out, double value);

// Hands "name=value" (the value written with "%f") to the expression entry,
// which assigns it to the variable that name names; returns what it yields.
double assignValue(Session& s, std::string_view name, double value);

// Replaces out with value written in format ("%g" or its fixed-point conversion).
void writeNumberText(const NumberFormat& format, double value, std::string& out);

}  // namespace vantorell
