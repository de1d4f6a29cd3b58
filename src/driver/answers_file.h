// The answers file of a mail merge (--answers=FILE), read whole at program
// start so that a malformed one ends the run before any document is written.
#pragma once

namespace vantorell {

struct Session;

// Reads the file that --answers names into the program's answers; a file
// that cannot be opened or holds an unclosed quote ends the run with a Fatal
// report. False, after saying so on standard error, when it holds no data row.
bool readAnswersFile(Session& s);

}  // namespace vantorell
