/*
 * Loads the whole CSV table into the session's answers, then settles which outcome the caller
 * gets. Row 0 of the table is the header, so record n is table row n and the messages call it row
 * n + 1. Opening and parsing failures go to reportFatal, while an empty file, a surplus field or
 * an unmet choice is only told on standard error. The record choice comes last, since it measures
 * the list against the loaded table.
 */
#include "driver/answers_file.h"

#include <string>

#include "core/csv.h"
#include "core/files.h"
#include "core/messages.h"
#include "core/report.h"
#include "session.h"

namespace vantorell {

namespace {

// Takes the records that --records chooses, saying on standard error which
// lie past the file's last record; NoChosenRecord when none remains.
AnswersRead chooseRecords(Session& s, const std::string& where) {
  const Options& o = s.program.options;
  MergeAnswers& answers = s.program.answers;
  // Without the test for an empty table, the unsigned subtraction would wrap to a huge count.
  const size_t records = answers.table.size() == 0 ? 0 : answers.table.size() - 1;
  const std::vector<RecordRange>& chosen = o.chosenRecords;
  const std::string holds =
      records == 0
          ? std::string("no record")
          : std::to_string(records) +
                (records == 1 ? " record (row 2)"
                              : " records (rows 2 to " + std::to_string(records + 1) + ")");
  // Looking at the first range alone is enough only while the ranges stand in ascending order.
  if (chosen.empty() || chosen.front().first > records) {
    s.platform.writeError(where + ": --records=" + o.records +
                          " chooses no record: the file holds " + holds + "; no document\n");
    return AnswersRead::NoChosenRecord;
  }
  const RecordRange& last = chosen.back();
  // An open range such as 5- asks for no particular end, so it brings no message; 2-9 on a file of
  // 4 records does, and records 2 to 4 remain.
  if (last.last != RecordRange::kToTheEnd && last.last > records) {
    s.platform.writeError(where + ": --records=" + o.records + ": the file holds " + holds +
                          "; the records past " + std::to_string(records) + " are left out\n");
  }
  answers.choose(chosen);
  return AnswersRead::Documents;
}

}  // namespace

AnswersRead readAnswersFile(Session& s) {
  const std::string& name = s.program.options.answersFile;
  InputFile input = name == "-" ? InputFile(s.platform.consoleInput()) : openNamedInput(s, name);
  if (!input) reportFatal(s, std::string(msg::kCannotOpenAnswers).append(name));
  MergeAnswers& answers = s.program.answers;
  const CsvTable& table = answers.table;
  if (std::optional<CsvFault> fault =
          readCsv(input.reader(), s.program.options.answersSeparator, answers.table)) {
    // Stored before the report, because reportFatal does not come back here.
    s.program.kept.failedOpen = (name == "-" ? std::string("standard input") : name) + ":" +
                                std::to_string(fault->line) + ": the quoted field of row " +
                                std::to_string(fault->record) + " is never closed";
    reportFatal(s, std::string(msg::kUnclosedQuote) + name);
  }
  const std::string where = "vantorell: " + (name == "-" ? std::string("standard input") : name);
  // Goes ahead of the checks below so that a file without data rows yields NoChosenRecord, not
  // NoDocument, when --records is given.
  if (!s.program.options.records.empty() && table.size() <= 1) return chooseRecords(s, where);
  if (table.size() == 0) {
    s.platform.writeError(where + ": the file is empty, without even a header row; no document\n");
    return AnswersRead::NoDocument;
  }
  const size_t columns = table.fieldCount(0);
  for (size_t record = 1; record < table.size(); ++record) {
    // Shorter rows pass without a message, and rows that --records leaves out are checked too.
    if (table.fieldCount(record) > columns) {
      s.platform.writeError(where + ":" + std::to_string(record + 1) + ": " +
                            std::to_string(table.fieldCount(record)) +
                            " fields, but the header names " + std::to_string(columns) +
                            (columns == 1 ? " column" : " columns") +
                            "; the fields past them are ignored\n");
    }
  }
  if (table.size() == 1) {
    s.platform.writeError(where + ": a header row and no data rows; no document\n");
    return AnswersRead::NoDocument;
  }
  if (!s.program.options.records.empty()) return chooseRecords(s, where);
  return AnswersRead::Documents;
}

}  // namespace vantorell
