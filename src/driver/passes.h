// The three passes over the work file and the line loop that each one runs.
#pragma once

#include <string>
#include <string_view>

#include "driver/files.h"

namespace vantorell {

struct Session;

// The longest piece of a line that one read takes.
inline constexpr size_t kMaxLineRead = 599;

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
// Writes text to the pass's output, unless the line is deleted in pass 3.
void writeLine(Session& s, std::string_view text);

void processFile(Session& s);

}  // namespace vantorell
