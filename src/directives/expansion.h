// Macro expansion with arguments.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "directives/macro_table.h"

namespace vantorell {

struct Session;

// Only $1 to $8 can refer to an argument; later arguments are dropped.
inline constexpr int kMaxArguments = 8;

// The text being expanded while one macro is applied to it: the part before
// the search position is final and stands at the front of the buffer, the
// part from the search position on stands at its back, with a gap between
// them that takes the expansions. So one macro's pass over a text costs time
// in proportion to the text, however many uses it replaces.
struct ExpansionGap {
  std::string* text = nullptr;
  size_t outEnd = 0;     // the final part is (*text)[0, outEnd)
  size_t pendBegin = 0;  // the rest is (*text)[pendBegin, size)
  bool widened = false;  // the gap was widened in this pass

  std::string_view pending() const { return {text->data() + pendBegin, text->size() - pendBegin}; }
  // The first at most limit characters of the text as it stands.
  std::string assembled(size_t limit) const;
};

// A part of a text that one macro's pass changed: every character it put
// in there, and every place there where it took characters out, lies in
// [begin, end).
struct ChangedSpan {
  size_t begin = 0;
  size_t end = 0;
};

// Where the uses of a macro still to apply may stand in the text under
// expansion: none before low nor in the last tail characters, one at low when
// atLow; lowFromEnd (unless 0) places the first use from the text's end.
struct UseBounds {
  size_t low = 0;
  size_t tail = 0;
  bool atLow = false;
  size_t lowFromEnd = 0;
};

// The arguments of the current macro use, and the storage that expansion
// keeps from line to line.
struct MacroArguments {
  std::array<std::string, kMaxArguments + 1> slots;  // slot 0 is not used
  int count = 0;
  bool argumentsPending = false;
  size_t afterName = 0;           // where, in useText, the use's name ends
  size_t argumentListLength = 0;  // blanks, brackets and text of the list read
  std::string_view useText;       // the text from the search position on

  std::string expansion;            // the expansion of the current use, unless its body is
  std::vector<MacroId> candidates;  // the names still to apply, the lowest last
  std::vector<NameUse> found;       // the names met in the part of the text searched last
  std::vector<uint32_t> seen;       // per entry: the stamp of the last expansion that met it
  std::vector<UseBounds> bounds;    // per entry met in this expansion, as it was met
  // What the macros applied in this expansion left as it was: the text
  // before firstChange and its last unchangedTail characters.
  size_t firstChange = 0;
  size_t unchangedTail = 0;
  uint32_t stamp = 0;
  std::vector<ChangedSpan> changes;  // of the last macro's pass, in order
  ExpansionGap gap;
  bool gapActive = false;
  bool cutReported = false;
};

// Replaces every use of every macro in text from position from on, in
// ascending order of the names, each macro over the whole of that text.
void expandMacros(Session& s, std::string& text, size_t from = 0);

// Sets result to text with the use of name at position replaced by body; the
// arguments' expansion holds what replaced it.
void substituteUse(Session& s, std::string& result, std::string_view text, size_t position,
                   std::string_view name, std::string_view body);

// Appends the expansion of body, its parameter references replaced, to out;
// hasReference tells whether body holds a '$', without which it is its expansion.
void substituteParameters(Session& s, std::string& out, std::string_view body, bool hasReference);

// Appends argument n of the current use to out, or reports its absence.
void parameterText(Session& s, int n, std::string& out);

void parseArguments(Session& s);
void freeArguments(Session& s);

}  // namespace vantorell
