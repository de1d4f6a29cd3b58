// A field's option letters and the number format set by the F option.
#pragma once

#include <string>

namespace vantorell {

struct Session;

// Per-field flags; deleteLine and zeroDeletesLine last for the whole line.
struct FieldOptions {
  bool evaluate = true;
  bool suppressValue = false;
  bool ownWidth = false;
  bool countsInTotals = true;
  bool columnTotal = false;
  bool columnStart = false;
  bool blankIfZero = false;
  bool assignLineTotal = false;
  bool printMessage = false;
  bool setMessageDevice = false;
  bool deleteLine = false;
  bool zeroDeletesLine = false;
};

// Kept for the whole program, changed only by F fields.
struct NumberFormat {
  std::string numberFormat = "%g";
  bool keepTrailingZeros = false;
};

// Resets the per-field flags (not deleteLine and zeroDeletesLine).
void resetFieldOptions(Session& s);

// Reads the option prefix of the field in s.line.fieldText and hands the
// field to the pass's treatment; result receives the field's output text.
void processField(Session& s, std::string& result);

void setNumberFormat(Session& s, std::string& text);

}  // namespace vantorell
