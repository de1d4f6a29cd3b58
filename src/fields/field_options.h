// A field's option letters, the number format set by the F option, and the
// field processor that reads the letters and hands the field to its pass.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fields/number_text.h"

namespace vantorell {

struct Session;

// The per-field flags of FieldOptions, a bit each, so that a field's reset
// is one store and each option letter one "or".
namespace field {
enum : uint16_t {
  NoEvaluate = 1 << 0,
  SuppressValue = 1 << 1,
  OwnWidth = 1 << 2,
  NotCounted = 1 << 3,  // left out of the totals
  ColumnTotal = 1 << 4,
  ColumnStart = 1 << 5,
  BlankIfZero = 1 << 6,
  AssignLineTotal = 1 << 7,
  PrintMessage = 1 << 8,
  SetMessageDevice = 1 << 9,
};
}  // namespace field

// A field's flags; deleteLine and zeroDeletesLine last for the whole line.
struct FieldOptions {
  uint16_t flags = 0;  // of namespace field
  bool deleteLine = false;
  bool zeroDeletesLine = false;

  // Whether any of the flags in mask is set.
  bool any(uint16_t mask) const { return (flags & mask) != 0; }
  void set(uint16_t mask) { flags |= mask; }
  void clear(uint16_t mask) { flags &= static_cast<uint16_t>(~mask); }
};

// How field values are written: "%g" until an F field sets a fixed-point
// conversion. Kept for the whole program, changed only by F fields.
struct NumberFormat {
  bool general = true;  // "%g"; otherwise `fixed`
  FixedFormat fixed;
  bool keepTrailingZeros = false;
};

// Working texts of the field code, kept from field to field so that the
// common path allocates nothing once they have grown to fit.
struct FieldWork {
  std::string contents;    // a field's text as an F option upper-cases it
  std::string assignment;  // a "%s=%f" assignment text
  std::string message;     // the message of a P field
};

// The most characters of an F format (width, point, places, flags) that are kept.
inline constexpr size_t kMaxFormatCharacters = 7;
// The largest width and precision of an F format; larger ones are taken as this.
inline constexpr int kMaxFormatWidth = 599;

// Resets the per-field flags (not deleteLine and zeroDeletesLine).
void resetFieldOptions(Session& s);

// Sets the flags of the option letters at the start of contents and returns
// the field's text, from the first character that is not an option letter; an
// F upper-cases the text, in a copy in s.scratch if it holds a lower-case letter.
std::string_view readOptionPrefix(Session& s, std::string_view contents);

// Reads the option prefix of the field in s.line.fieldText and hands the
// field to the pass's treatment; in pass 3 the field's output text, the
// rendered value, is appended to out (a line to be deleted may be left
// unfinished), which passes 1 and 2 leave alone.
void processField(Session& s, std::string& out);

// The F option: upper-cases text from position from on, in place, and makes
// the number format a fixed-point conversion with the width, places and flags found
// there (digits, point, flags minus, plus and "#"; each T keeps trailing zeros).
void setNumberFormat(Session& s, std::string& text, size_t from = 0);

}  // namespace vantorell
