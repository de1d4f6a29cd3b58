#include "core/report.h"

#include <algorithm>
#include <array>
#include <string>

#include "core/limits.h"
#include "core/messages.h"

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

// A line shows at most this many reports with the same message.
constexpr int32_t kMaxReportsOfAKind = 200;

// A run shows at most this many reports; the summary still counts them all.
constexpr int64_t kMaxReportsShown = 1000;

}  // namespace

Origin Reporter::origin() const {
  if (shown_.piece == nullptr) return origins_.current();
  return origins_.ofPiece(*shown_.piece);
}

// The line's count of reports with this message, or its end.
Reporter::Counts::iterator Reporter::countOf(std::string_view message) {
  return std::find_if(counts_.begin(), counts_.end(),
                      [&](const auto& count) { return count.first == message; });
}

// False when the line has shown its share of reports with this message;
// the first report refused says so.
bool Reporter::mayShow(std::string_view message) {
  auto it = countOf(message);
  if (it == counts_.end()) {
    counts_.emplace_back(message, 1);
    return true;
  }
  if (it->second > kMaxReportsOfAKind) return false;
  if (++it->second <= kMaxReportsOfAKind) return true;
  os_.writeError(msg::kMoreReportsNotShown);
  return false;
}

// True once the run has shown its share of reports; the first report
// refused says so.
bool Reporter::hasShownEnough() {
  if (reportsShown_ < kMaxReportsShown) return false;
  if (reportsShown_ == kMaxReportsShown) os_.writeError(msg::kFurtherReportsNotShown);
  reportsShown_ = kMaxReportsShown + 1;
  return true;
}

void Reporter::error(ErrorCategory category, std::string_view message, std::string_view detail) {
  current_ = category;
  if (!showsEveryCategory_ && category != ErrorCategory::Macro) return;
  ++tally_.byCategory[static_cast<size_t>(category)];
  if (hasShownEnough() || !mayShow(message)) return;
  ++reportsShown_;
  std::string report(textsOf(category).heading);
  report.append(message);
  report.append("\non line:-\n");
  // A line that macros have made longer than a piece of the line loop is
  // shown by its start, so that no report outgrows a read line.
  std::string_view line;
  if (shown_.buffer != nullptr) {
    line = *shown_.buffer;
  } else if (shown_.view != nullptr) {
    line = *shown_.view;
  }
  if (line.size() > kMaxLineRead) {
    report.append(line.substr(0, kMaxLineRead)).push_back('\n');
  } else {
    report.append(line);
  }
  // Then the line that names where the reported line came from, in the
  // usual form "vantorell: FILE:LINE: CATEGORY: MESSAGE", on a line of its own.
  if (!report.ends_with('\n')) report.push_back('\n');
  report.append("vantorell: ");
  const Origin where = origin();
  if (where.line > 0) {
    report.append(where.file).append(":").append(std::to_string(where.line)).append(": ");
  }
  report.append(textsOf(category).name).append(": ").append(withoutBlanks(message));
  if (!detail.empty()) report.append("; ").append(detail);
  report.push_back('\n');
  os_.writeError(report);
}

void Reporter::outsideLine(ErrorCategory category, std::string_view text) {
  ++tally_.byCategory[static_cast<size_t>(category)];
  os_.writeError(text);
}

void Reporter::oncePerLine(ErrorCategory category, std::string_view message) {
  if (countOf(message) == counts_.end()) error(category, message);
}

void Reporter::summary() {
  const int64_t total = tally_.total();
  if (total == 0) return;
  std::string summary =
      "vantorell: " + std::to_string(total) + (total == 1 ? " report (" : " reports (");
  const char* separator = "";
  for (size_t category = 0; category < tally_.byCategory.size(); ++category) {
    if (tally_.byCategory[category] == 0) continue;
    summary.append(separator).append(std::to_string(tally_.byCategory[category])).append(" ");
    summary.append(textsOf(static_cast<ErrorCategory>(category)).name);
    separator = ", ";
  }
  summary.append(")\n");
  os_.writeError(summary);
}

void Reporter::fatal(std::string_view message) {
  std::string report(msg::kFatalHeading);
  report.append(message);
  os_.writeError(report);
  throw FatalExit{std::string(message)};
}

}  // namespace vantorell
