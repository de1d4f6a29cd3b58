// The program's entry: the command line, the prompts for file names, the
// banner and the document runs.
#pragma once

#include <string>
#include <vector>

namespace vantorell {

class OutputSeries;
class Platform;
struct Session;
struct Limits;

// Runs the whole program on the given arguments (without the program's
// name) and returns its exit status.
int runProgram(Platform& os, const std::vector<std::string>& arguments);
int runProgram(Platform& os, const std::vector<std::string>& arguments, const Limits& limits);

// One document run: pass 1, pass 2 (one to five times) and pass 3; series,
// when given, names the document's own file.
void runDocument(Session& s, OutputSeries* series = nullptr);

}  // namespace vantorell
