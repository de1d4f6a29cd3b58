#include "core/report.h"

#include <algorithm>
#include <array>
#include <string>

#include "core/limits.h"
#include "core/messages.h"
#include "core/origins.h"
#include "session.h"

namespace vantorell {

namespace {

// Each category's heading above its report, and its name in the line after
// a report and in the summary; the heading-less reports are about syntax.
struct CategoryText {
  std::string_view heading;
  std::string_view name;
};
constexpr std::array<CategoryText, kCategoryCount> kCategoryTexts{{
    {"", "Error"},  // None
    {"", "Syntax"},
    {"Function Error:-\n", "Function"},
    {"Symbol Error:-\n", "Symbol"},
    {"Table Full:-\n", "Table Full"},
    {"Maths Error:-\n", "Maths"},
    {"Macro Error:-\n", "Macro"},
}};

const CategoryText& textsOf(ErrorCategory category) {
  return kCategoryTexts[static_cast<size_t>(category)];
}

std::string_view withoutBlanks(std::string_view text) {
  size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Appends the line that names where the reported line came from, in the
// usual form "vantorell: FILE:LINE:COL: CATEGORY: MESSAGE DETAIL", on a line
// of its own; COL only at a field.
void appendOrigin(Session& s, ErrorCategory category, std::string_view message,
                  std::string_view detail, std::string& report) {
  if (!report.empty() && !report.ends_with('\n')) report.push_back('\n');
  report.append("vantorell: ");
  const Origin origin = currentOrigin(s);
  if (origin.line > 0) {
    report.append(origin.file).append(":").append(std::to_string(origin.line)).append(":");
    if (origin.column > 0) report.append(std::to_string(origin.column)).append(":");
    report.append(" ");
  }
  report.append(textsOf(category).name).append(": ").append(withoutBlanks(message));
  if (!detail.empty()) report.append(" ").append(detail);
  report.push_back('\n');
}

// A line shows at most this many reports with the same message.
constexpr int32_t kMaxReportsOfAKind = 200;

// The line's count of reports with this message, or its end.
auto countOf(Session& s, std::string_view message) {
  auto& counts = s.line.reportCounts;
  return std::find_if(counts.begin(), counts.end(),
                      [&](const auto& count) { return count.first == message; });
}

// False when the line has shown its share of reports with this message;
// the first report refused says so.
bool mayShow(Session& s, std::string_view message) {
  auto& counts = s.line.reportCounts;
  auto it = countOf(s, message);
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

void reportError(Session& s, ErrorCategory category, std::string_view message,
                 std::string_view detail) {
  s.program.currentCategory = category;
  if (!s.run.finalPass && category != ErrorCategory::Macro) return;
  ++s.program.reports.byCategory[static_cast<size_t>(category)];
  if (!mayShow(s, message)) return;
  if (s.program.options.briefReports) {
    std::string line;
    appendOrigin(s, category, message, detail, line);
    s.platform.writeError(line);
    return;
  }
  std::string report(textsOf(category).heading);
  report.append(message);
  report.append("\non line:-\n");
  // A line that macros have made longer than a piece of the line loop is
  // shown by its start, so that no report outgrows a read line.
  // Pass 1 shows its line buffer, where expansion may put a line of its own to show.
  std::string_view line = s.inPassOne() ? std::string_view(s.line.lineBuffer) : s.line.text;
  if (line.size() > kMaxLineRead) {
    report.append(line.substr(0, kMaxLineRead)).push_back('\n');
  } else {
    report.append(line);
  }
  appendOrigin(s, category, message, detail, report);
  s.platform.writeError(report);
}

void reportOutsideLine(Session& s, ErrorCategory category, std::string_view text) {
  ++s.program.reports.byCategory[static_cast<size_t>(category)];
  s.platform.writeError(text);
}

void reportOncePerLine(Session& s, ErrorCategory category, std::string_view message) {
  if (countOf(s, message) == s.line.reportCounts.end()) reportError(s, category, message);
}

void reportSummary(Session& s) {
  const ReportTally& tally = s.program.reports;
  const int64_t total = tally.total();
  if (total == 0 && tally.warnings == 0) return;
  std::string summary = "vantorell: ";
  if (total > 0) {
    summary.append(std::to_string(total)).append(total == 1 ? " report (" : " reports (");
    const char* separator = "";
    for (size_t category = 0; category < tally.byCategory.size(); ++category) {
      if (tally.byCategory[category] == 0) continue;
      summary.append(separator).append(std::to_string(tally.byCategory[category])).append(" ");
      summary.append(textsOf(static_cast<ErrorCategory>(category)).name);
      separator = ", ";
    }
    summary.append(")");
  }
  if (tally.warnings > 0) {
    if (total > 0) summary.append(", ");
    summary.append(std::to_string(tally.warnings))
        .append(tally.warnings == 1 ? " warning" : " warnings");
  }
  summary.push_back('\n');
  s.platform.writeError(summary);
}

void reportFatal(Session& s, std::string_view message) {
  std::string report(msg::kFatalHeading);
  report.append(message);
  s.platform.writeError(report);
  throw FatalExit{std::string(message)};
}

}  // namespace vantorell
