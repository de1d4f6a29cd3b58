// The three passes over the work file and the line loop that each one runs.
#pragma once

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

// Closes the document's output; a Fatal report when it could not be written.
void closeDocument(Session& s);
// Closes what stays open from one document run to the next.
void closeKeptFiles(Session& s);

}  // namespace vantorell
