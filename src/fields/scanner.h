// The line scanner: finds the calculation fields of a line and builds the
// line that the pass writes.
#pragma once

#include <cstddef>
#include <string_view>

namespace vantorell {

struct Session;

// Scans s.line.text into s.line.outputLine. In pass 1 the line, read into
// s.line.lineBuffer, first goes through directive processing and macro
// expansion, and a directive line becomes the directive marker; the line
// stays there as it is, and outputLine is left empty. The marker starts a
// line of its own: a line end goes before it after a line left open.
void scanLine(Session& s);

// The directive marker lines that begin text, one after another, and the
// bytes they take. Each holds one field with the options D and E, so in
// passes 2 and 3 it is a deleted line with nothing to evaluate.
struct MarkerLines {
  size_t count = 0;
  size_t bytes = 0;
};
MarkerLines markerLinesAt(std::string_view text);

}  // namespace vantorell
