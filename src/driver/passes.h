// The three passes over the work file and the line loop that each one runs.
#pragma once

#include <string>
#include <string_view>

#include "core/files.h"

namespace vantorell {

struct Session;

void passOne(Session& s);
void passTwo(Session& s);
void passThree(Session& s);

void openPassFiles(Session& s, std::string_view inputName, std::string_view outputName,
                   OpenMode outputMode);
void closePassFiles(Session& s);
// Closes what stays open from one document run to the next.
void closeKeptFiles(Session& s);

// Reads the next piece of the pass's input into dest; false at the end.
bool readLine(Session& s, std::string& dest);

void processFile(Session& s);

}  // namespace vantorell
