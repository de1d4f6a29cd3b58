// The line scanner: finds the calculation fields of a line and builds the
// line that the pass writes.
#pragma once

namespace vantorell {

struct Session;

// Scans s.line.lineBuffer into s.line.outputLine.
void scanLine(Session& s);

}  // namespace vantorell
