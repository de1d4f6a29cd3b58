#include "core/report.h"

#include <algorithm>
#include <string>

#include "core/messages.h"
#include "core/limits.h"
#include "session.h"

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

// A line shows at most this many reports with the same message.
constexpr int32_t kMaxReportsOfAKind = 200;

// False when the line has shown its share of reports with this message;
// the first report refused says so.
bool mayShow(Session& s, std::string_view message) {
  auto& counts = s.line.reportCounts;
  auto it = std::find_if(counts.begin(), counts.end(),
                         [&](const auto& count) { return count.first == message; });
  if (it == counts.end()) {
    counts.emplace_back(message, 1);
    return true;
  }
  if (it->second > kMaxReportsOfAKind) return false;
  if (++it->second <= kMaxReportsOfAKind) return true;
  s.platform.writeError(msg::kMoreReportsNotShown);
  return false;
}

}  // namespace

void reportError(Session& s, ErrorCategory category, std::string_view message) {
  s.program.currentCategory = category;
  if (!s.run.finalPass && category != ErrorCategory::Macro) return;
  ++s.program.reports.byCategory[static_cast<size_t>(category)];
  if (!mayShow(s, message)) return;
  std::string report(heading(category));
  report.append(message);
  report.append("\non line:-\n");
  // A line that macros have made longer than a piece of the line loop is
  // shown by its start, so that no report outgrows a read line.
  std::string_view line = s.line.lineBuffer;
  if (line.size() > kMaxLineRead) {
    report.append(line.substr(0, kMaxLineRead)).push_back('\n');
  } else {
    report.append(line);
  }
  s.platform.writeError(report);
}

void reportFatal(Session& s, std::string_view message) {
  std::string report("Fatal Error:-\n");
  report.append(message);
  s.platform.writeError(report);
  throw FatalExit{message};
}

}  // namespace vantorell
