/*
 * Builds each report as one string and hands it to the platform in a single write. reportError
 * returns to its caller, while reportFatal leaves by throwing FatalExit.
 */
#include "driver/report.h"

#include <string>

#include "driver/session.h"

namespace vantorell {

namespace {

std::string_view heading(ErrorCategory category) {
  switch (category) {
    case ErrorCategory::Function:
      return "Function Error:-\n";
    case ErrorCategory::Symbol:
      return "Symbol Error:-\n";
    case ErrorCategory::TableFull:
      return "Table Full:-\n";
    case ErrorCategory::Maths:
      return "Maths Error:-\n";
    case ErrorCategory::Macro:
      return "Macro Error:-\n";
    case ErrorCategory::None:
    case ErrorCategory::Unheaded:
      break;
  }
  return "";
}

}  // namespace

void reportError(Session& s, ErrorCategory category, std::string_view message) {
  // Set even when nothing is shown, because failEvaluation reads it to decide whether pass 2 may
  // be retried.
  s.program.currentCategory = category;
  // Before the final pass only Macro errors get past this point.
  if (!s.passes.finalPass && category != ErrorCategory::Macro) return;
  std::string report(heading(category));
  report.append(message);
  report.append("\non line:-\n");
  report.append(s.line.lineBuffer);
  s.platform.writeError(report);
}

void reportFatal(Session& s, std::string_view message) {
  std::string report("Fatal Error:-\n");
  report.append(message);
  s.platform.writeError(report);
  throw FatalExit{};
}

}  // namespace vantorell
