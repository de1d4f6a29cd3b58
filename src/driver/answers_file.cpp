#include "driver/answers_file.h"

#include <string>

#include "core/csv.h"
#include "core/files.h"
#include "core/messages.h"
#include "core/report.h"
#include "session.h"

namespace vantorell {

bool readAnswersFile(Session& s) {
  const std::string& name = s.program.options.answersFile;
  InputFile input = name == "-" ? InputFile(s.platform.consoleInput()) : openNamedInput(s, name);
  if (!input) reportFatal(s, std::string(msg::kCannotOpenAnswers).append(name));
  MergeAnswers& answers = s.program.answers;
  const CsvTable& table = answers.table;
  if (std::optional<CsvFault> fault =
          readCsv(input.reader(), s.program.options.answersSeparator, answers.table)) {
    s.program.kept.failedOpen = (name == "-" ? std::string("standard input") : name) + ":" +
                                std::to_string(fault->line) + ": the quoted field of row " +
                                std::to_string(fault->record) + " is never closed";
    reportFatal(s, std::string(msg::kUnclosedQuote) + name);
  }
  const std::string where = "vantorell: " + (name == "-" ? std::string("standard input") : name);
  if (table.size() == 0) {
    s.platform.writeError(where + ": the file is empty, without even a header row; no document\n");
    return false;
  }
  const size_t columns = table.fieldCount(0);
  for (size_t record = 1; record < table.size(); ++record) {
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
    return false;
  }
  return true;
}

}  // namespace vantorell
