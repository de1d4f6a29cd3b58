// What a calculation field does in pass 2 (evaluate, keep the line and column
// totals) and in pass 3 (render its value, delete its line, send messages).
#pragma once

#include <string>
#include <string_view>

#include "fields/field_options.h"

namespace vantorell {

struct Session;

// Pass 2: evaluates the field's text and feeds the totals; writes nothing.
void evaluateField(Session& s, std::string_view text);

// Pass 3: evaluates the field again and appends its output text to out;
// the blanks of an unevaluated field on a line to be deleted are left out.
void renderField(Session& s, std::string_view text, std::string& out);

// Appends to out value as the field's output text under the current options
// and number format: blanks when suppressed, trailing fraction zeros blanked
// unless kept, and filled out with blanks to the width of the field's text.
void formatResult(Session& s, std::string& out, double value);

// Hands "name=value" (the value written with "%f") to the expression entry,
// which assigns it to the variable that name names; returns what it yields.
double assignValue(Session& s, std::string_view name, double value);

// Replaces out with value written in format ("%g" or its fixed-point conversion).
void writeNumberText(const NumberFormat& format, double value, std::string& out);

}  // namespace vantorell
