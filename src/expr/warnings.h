// Warnings: lines on standard error, in the form of the diagnostics, about
// text that is taken without a report but leaves a document other than its
// author can have meant. They never change a document, the work file or a report.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vantorell {

struct Session;

// Whether warnings about the field being processed are made now: in the
// final pass (where reports are shown), unless --no-warnings turned them off.
bool fieldWarningsShown(const Session& s);

// Shows "vantorell: FILE:LINE:COL: warning: MESSAGE" for the field being
// processed, its column counted in characters from 1 in the line, and counts it.
void warnAtField(Session& s, std::string_view message);

// Shows "vantorell: FILE:LINE: warning: MESSAGE" for the line being
// processed (pass 1: the line being read), and counts it; also in pass 1.
void warnAtLine(Session& s, std::string_view message);

// Shows "vantorell: FILE: warning: MESSAGE" about the template as a whole,
// and counts it.
void warnAboutTemplate(Session& s, std::string_view message);

struct LexerState;

// Finds, among the names that a layer above the expressions keeps (the
// macros), the one closest to name within limit edits, and its distance;
// empty when none is.
using NameFinder = std::string (*)(const Session& s, std::string_view name, size_t limit,
                                   size_t& distance);

// Reports the name the lexer kept aside as unrecognized: the Symbol report,
// its line naming the name and, in the final pass, the built-in, variable
// or macro name one or two edits away.
void reportUnknownName(Session& s);

// The expression of the field ended inside an open parenthesis (it shows 0).
void warnEndInParenthesis(Session& s);
// The expression was complete before the token current in lexer: the text
// from that token on is ignored.
void warnIgnoredText(Session& s, const LexerState& lexer);

}  // namespace vantorell
