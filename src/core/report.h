// Error reports: categorised reports, shown in the final pass (Macro reports
// also in the other passes), and Fatal reports, which end the program.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/origins.h"
#include "core/platform.h"

namespace vantorell {

enum class ErrorCategory {
  None = 0,
  Unheaded = 1,
  Function = 2,
  Symbol = 3,
  TableFull = 4,
  Maths = 5,
  Macro = 6,
};
inline constexpr size_t kCategoryCount = 7;

// How many categorised reports of each category the run has shown, counting
// also those that the bound on reports of one kind on a line kept back.
struct ReportTally {
  std::array<int64_t, kCategoryCount> byCategory{};  // indexed by ErrorCategory
  int64_t warnings = 0;                              // warnings made, counted apart

  int64_t total() const {
    int64_t sum = 0;
    for (int64_t n : byCategory) sum += n;
    return sum;
  }
};

// Thrown by Reporter::fatal after the report is shown; the run control
// catches it and ends the program with status 1, closing every stream on the way.
struct FatalExit {
  std::string message;  // the report's message
};

// The line a report shows and where it came from, as the running pass holds
// them: pass 1 shows its line buffer, which expansion changes, and names the
// origin log's reading place; the later passes show the piece being worked
// and name the origin of its number in the work file.
struct ShownLine {
  const std::string* buffer = nullptr;     // when set, the line shown
  const std::string_view* view = nullptr;  // else the line shown
  const int32_t* piece = nullptr;          // null: the origin log's reading place
  // The field being processed, within the line shown; empty outside a field.
  const std::string_view* field = nullptr;
};

// The kinds of warning: each shows at most kMaxWarningsOfAKind lines in a
// run, however many it counts.
enum class WarningKind {
  OpenParenthesis,
  IgnoredText,
  WiderThanField,
  SumsNoField,
  UnclaimedColumn,
  BesideColumn,
  EmptyDocument,
  DecimalComma,
};
inline constexpr size_t kWarningKinds = 8;
inline constexpr int64_t kMaxWarningsOfAKind = 100;

// Shows reports on the platform's standard error and counts them.
class Reporter {
 public:
  // current receives the category of every report made, for the evaluator.
  Reporter(Platform& os, const OriginLog& origins, ErrorCategory& current)
      : os_(os), origins_(origins), current_(current) {}

  // Set by the line loop at the start of each pass: whether the pass shows
  // reports of every category (else only Macro ones), and what they show.
  void startPass(bool showsEveryCategory, ShownLine shown) {
    showsEveryCategory_ = showsEveryCategory;
    shown_ = shown;
  }
  // Set by the line loop before it works a line: none of its reports is shown yet.
  void startLine() { counts_.clear(); }
  // Set once by the run control from the options: --brief-reports shows a
  // report's line alone; --no-warnings makes no warning; under a code page a
  // character is a byte, otherwise the columns count UTF-8 characters.
  void configure(bool brief, bool warnings, bool bytesAreCharacters) {
    brief_ = brief;
    warnings_ = warnings;
    bytesAreCharacters_ = bytesAreCharacters;
  }

  // Makes category the current one and reports message under it when the
  // pass shows it, with the line shown and a line naming where it came from
  // ("vantorell: FILE:LINE:COL: CATEGORY: MESSAGE", COL at a field); on that
  // line only, subject, when given, follows the message after a blank (what
  // the report is about) and detail after "; ". Under --brief-reports the
  // line alone is shown.
  void error(ErrorCategory category, std::string_view message, std::string_view detail = {},
             std::string_view subject = {});
  // Shows text (whole lines) as a report of category made outside any line,
  // counted like the others.
  void outsideLine(ErrorCategory category, std::string_view text);
  // Reports message as error does, unless this line has reported it already.
  void oncePerLine(ErrorCategory category, std::string_view message);
  // Shows one line counting the run's categorised reports by category, and
  // the warnings after them, when there were any.
  void summary();

  // Whether warnings are made at all (not under --no-warnings), and whether
  // the final pass runs, which makes the warnings about fields.
  bool warnsAtFields() const { return warnings_ && showsEveryCategory_; }
  // Counts a warning of kind; true when its line is to be shown (the first
  // kMaxWarningsOfAKind of the kind; the one after them says that the rest
  // are not). False, counting none, under --no-warnings.
  bool warningDue(WarningKind kind);
  // Shows "vantorell: FILE:LINE:COL: warning: MESSAGE" for the line being
  // worked (COL at a field, and only when atField), after warningDue.
  void warning(std::string_view message, bool atField);
  // Shows "vantorell: FILE: warning: MESSAGE", after warningDue.
  void fileWarning(std::string_view file, std::string_view message);
  // Shows the Fatal report with message and throws FatalExit.
  [[noreturn]] void fatal(std::string_view message);

  const ReportTally& tally() const { return tally_; }
  // Where the line being worked came from, with the column of the field
  // being processed, if one is.
  Origin origin() const;

 private:
  using Counts = std::vector<std::pair<std::string, int32_t>>;
  Counts::iterator countOf(std::string_view message);
  bool mayShow(std::string_view message);
  // "FILE:LINE:", with "COL:" after it when withColumn and at a field, and a
  // blank; nothing when the line's origin is unknown.
  std::string place(bool withColumn) const;
  bool hasShownEnough();

  Platform& os_;
  const OriginLog& origins_;
  ErrorCategory& current_;
  bool showsEveryCategory_ = false;
  ShownLine shown_;
  bool brief_ = false;
  bool warnings_ = true;
  bool bytesAreCharacters_ = false;
  std::array<int64_t, kWarningKinds> warningsOfKind_{};
  ReportTally tally_;
  // How often each message has been reported on this line, which bounds them.
  Counts counts_;
  // How many reports the run has shown, one more once it said it shows no more.
  int64_t reportsShown_ = 0;
};

}  // namespace vantorell
