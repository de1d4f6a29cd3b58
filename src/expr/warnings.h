// Warnings about the expressions of fields, and the naming of an unknown
// name in its report. A warning is a line on standard error about text that
// is taken without a report but makes a document other than its author can
// have meant; it never changes a document, the work file or a report.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vantorell {

struct Session;
struct LexerState;

// Finds, among the names that a layer above the expressions keeps (the
// macros), the one closest to name within limit edits, and its distance;
// empty when none is.
using NameFinder = std::string (*)(const Session& s, std::string_view name, size_t limit,
                                   size_t& distance);

// The expression of the field ended inside an open parenthesis (it shows 0).
void warnEndInParenthesis(Session& s);
// The expression was complete before the token current in lexer: the text
// from that token on is ignored.
void warnIgnoredText(Session& s, const LexerState& lexer);

// Reports the name just read, which no row holds, as unrecognized: the
// Symbol report, its line naming the name and, in the final pass, the
// built-in, variable or macro name one or two edits away.
void reportUnknownName(Session& s);

}  // namespace vantorell
