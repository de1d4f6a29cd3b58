// The settings of one program run that the command line's long options and
// the environment give; an ordinary command line leaves every one as it is here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/csv.h"

namespace vantorell {

struct Options {
  bool repeat = false;  // -M: one document per set of answers
  bool quiet = false;   // --quiet: no banner, no progress stars
  bool strict = false;  // --strict: a run that showed reports ends with status 2
  bool safe = false;    // --safe: the template may not reach files or devices beyond its folder
  std::optional<int32_t> seed;  // --seed=N, or the instant SOURCE_DATE_EPOCH names
  std::string codepage;         // --codepage=NAME; empty: bytes are bytes
  std::string answersFile;      // --answers=FILE ("-": standard input); empty: none
  char answersSeparator = ',';  // --answers-separator=C
  bool noWarnings = false;      // --no-warnings: no warning lines, none counted
  bool briefReports = false;    // --brief-reports: the one-line forms of reports alone
  bool check = false;           // --check: every pass and document, no document written
  bool decimalComma = false;    // --decimal-comma: answers and fields use a decimal comma

  std::string records;                     // --records=LIST as given; empty: every record
  std::vector<RecordRange> chosenRecords;  // what --records chooses, in file order
  std::string outputEach;  // --output-each=PATTERN; empty: the documents go to one output
  bool force = false;      // --force: --output-each replaces files that exist
};

}  // namespace vantorell
