// Error reports: categorised reports, shown in the final pass (Macro reports
// also in pass 1), and Fatal reports, which end the program.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vantorell {

struct Session;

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
  int64_t warnings = 0;                              // warnings shown, counted apart

  int64_t total() const {
    int64_t sum = 0;
    for (int64_t n : byCategory) sum += n;
    return sum;
  }
};

// Thrown by reportFatal after the report is shown; the run control catches
// it and ends the program with status 1, closing every stream on the way.
struct FatalExit {
  std::string message;  // the report's message
};

// Makes category the current one and reports message under it, showing it
// with the line being processed when the pass shows reports, followed by a
// line that names the file, line and field the text came from, with detail
// (what the report is about) after the message. Under --brief-reports that
// line alone is shown.
void reportError(Session& s, ErrorCategory category, std::string_view message,
                 std::string_view detail = {});

// Shows text (whole lines) on standard error as a report of category made
// outside any line, counted like the others.
void reportOutsideLine(Session& s, ErrorCategory category, std::string_view text);

// Reports message as reportError does, unless this line has reported it already.
void reportOncePerLine(Session& s, ErrorCategory category, std::string_view message);

// Shows one line counting the run's categorised reports by category, and
// the warnings after them, when there were any.
void reportSummary(Session& s);

[[noreturn]] void reportFatal(Session& s, std::string_view message);

}  // namespace vantorell
