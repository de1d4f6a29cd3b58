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
  Origin where = shown_.piece == nullptr ? origins_.current() : origins_.ofPiece(*shown_.piece);
  std::string_view line;
  if (shown_.buffer != nullptr) {
    line = *shown_.buffer;
  } else if (shown_.view != nullptr) {
    line = *shown_.view;
  }
  const std::string_view field = shown_.field != nullptr ? *shown_.field : std::string_view{};
  // A field lies within the line it was found in; one left from another line is none.
  if (field.empty() || field.data() < line.data() || field.data() > line.data() + line.size()) {
    return where;
  }
  const std::string_view before = line.substr(0, static_cast<size_t>(field.data() - line.data()));
  where.column = 1;
  if (bytesAreCharacters_) {
    where.column += static_cast<int64_t>(before.size());
  } else {
    for (char c : before) where.column += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }
  return where;
}

std::string Reporter::place(bool withColumn) const {
  const Origin where = origin();
  if (where.line <= 0) return {};
  std::string text(where.file);
  text.append(":").append(std::to_string(where.line)).append(":");
  if (withColumn && where.column > 0) text.append(std::to_string(where.column)).append(":");
  text.push_back(' ');
  return text;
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

void Reporter::error(ErrorCategory category, std::string_view message, std::string_view detail,
                     std::string_view subject) {
  current_ = category;
  if (!showsEveryCategory_ && category != ErrorCategory::Macro) return;
  ++tally_.byCategory[static_cast<size_t>(category)];
  if (hasShownEnough() || !mayShow(message)) return;
  ++reportsShown_;
  // The line that names where the reported line came from, in the usual form
  // "vantorell: FILE:LINE:COL: CATEGORY: MESSAGE", on a line of its own.
  std::string named("vantorell: ");
  named.append(place(true)).append(textsOf(category).name).append(": ");
  named.append(withoutBlanks(message));
  if (!subject.empty()) named.append(" ").append(subject);
  if (!detail.empty()) named.append("; ").append(detail);
  named.push_back('\n');
  if (brief_) {
    os_.writeError(named);
    return;
  }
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
  if (!report.ends_with('\n')) report.push_back('\n');
  report.append(named);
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
  if (total == 0 && tally_.warnings == 0) return;
  std::string summary = "vantorell: ";
  if (total > 0) {
    summary.append(std::to_string(total)).append(total == 1 ? " report (" : " reports (");
    const char* separator = "";
    for (size_t category = 0; category < tally_.byCategory.size(); ++category) {
      if (tally_.byCategory[category] == 0) continue;
      summary.append(separator).append(std::to_string(tally_.byCategory[category])).append(" ");
      summary.append(textsOf(static_cast<ErrorCategory>(category)).name);
      separator = ", ";
    }
    summary.append(")");
  }
  if (tally_.warnings > 0) {
    if (total > 0) summary.append(", ");
    summary.append(std::to_string(tally_.warnings))
        .append(tally_.warnings == 1 ? " warning" : " warnings");
  }
  summary.push_back('\n');
  os_.writeError(summary);
}

bool Reporter::warningDue(WarningKind kind) {
  if (!warnings_) return false;
  ++tally_.warnings;
  int64_t& shown = warningsOfKind_[static_cast<size_t>(kind)];
  if (shown > kMaxWarningsOfAKind) return false;
  if (++shown <= kMaxWarningsOfAKind) return true;
  os_.writeError(msg::kMoreWarningsNotShown);
  return false;
}

void Reporter::warning(std::string_view message, bool atField) {
  std::string text("vantorell: ");
  text.append(place(atField)).append("warning: ").append(message).push_back('\n');
  os_.writeError(text);
}

void Reporter::fileWarning(std::string_view file, std::string_view message) {
  std::string text("vantorell: ");
  text.append(file).append(": warning: ").append(message).push_back('\n');
  os_.writeError(text);
}

void Reporter::fatal(std::string_view message) {
  std::string report(msg::kFatalHeading);
  report.append(message);
  os_.writeError(report);
  throw FatalExit{std::string(message)};
}

}  // namespace vantorell
