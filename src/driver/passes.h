// The three passes over the work file and the line loop that each one runs.
#pragma once

#include <string>
#include <string_view>

#include "core/files.h"

namespace vantorell {

struct Session;

// Pass 1: the template, its directives obeyed and its macros expanded, into the
// work file.
void passOne(Session& s);
// Pass 2: the work file evaluated without writing, up to five times while a field
// waits for a variable that a field further down assigns.
void passTwo(Session& s);
// Pass 3: the work file evaluated once more and appended to the document.
void passThree(Session& s);

// Opens the pass's input and its output (the work file for Write, else the
// document); either failing ends the run with a Fatal report.
void openPassFiles(Session& s, std::string_view inputName, std::string_view outputName,
                   OpenMode outputMode);
// Closes the pass's input and hands on its output; a failed write is Fatal.
void closePassFiles(Session& s);
// Closes what stays open from one document run to the next.
void closeKeptFiles(Session& s);

// Reads the next piece of the pass's input into dest; false at the end.
bool readLine(Session& s, std::string& dest);

// Runs the pass's line loop over its input, from line 0 with fresh totals.
void processFile(Session& s);

}  // namespace vantorell
