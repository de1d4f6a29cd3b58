// The line scanner: finds the calculation fields of a line and builds the
// line that the pass writes.
#pragma once

namespace vantorell {

struct Session;

// Scans s.line.text into s.line.outputLine. In pass 1 the line, read into
// s.line.lineBuffer, first goes through directive processing and macro
// expansion, and a directive line becomes the directive marker; the line
// stays there as it is, and outputLine is left empty. The marker starts a
// line of its own: a line end goes before it after a line left open.
void scanLine(Session& s);

}  // namespace vantorell
