// The answers file of a mail merge (--answers=FILE), read whole at program
// start so that a malformed one ends the run before any document is written.
#pragma once

namespace vantorell {

struct Session;

enum class AnswersRead {
  Documents,       // the records chosen are ready, the first one current
  NoDocument,      // the file holds no data row
  NoChosenRecord,  // --records chooses none of the file's records
};

// Reads the file that --answers names into the program's answers and takes
// the records that --records chooses; a file that cannot be opened or holds
// an unclosed quote ends the run with a Fatal report. When no document is to
// be made, or records chosen lie past the file's last, a line on standard
// error says so.
AnswersRead readAnswersFile(Session& s);

}  // namespace vantorell
