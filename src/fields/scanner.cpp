#include "fields/scanner.h"

#include "directives/dispatch.h"
#include "driver/session.h"

namespace vantorell {

namespace {
constexpr std::string_view kDirectiveMarker = "[[de ]]\n";
}

// Placeholder until the field scanner lands: directives are obeyed in pass 1
// and every other line is copied.
void scanLine(Session& s) {
  LineState& line = s.line;
  if (s.inPassOne()) {
    std::string expanded;
    if (dispatchLine(s, line.lineBuffer, expanded) == 0) {
      line.lineBuffer.assign(kDirectiveMarker);
    } else {
      line.lineBuffer.swap(expanded);
    }
  }
  line.outputLine = line.lineBuffer;
}

}  // namespace vantorell
