#include "driver/passes.h"

#include "builtins/stacks.h"
#include "driver/messages.h"
#include "driver/session.h"
#include "fields/column_table.h"
#include "fields/field_options.h"
#include "fields/scanner.h"

namespace vantorell {

namespace {

constexpr int kMaxPassTwoRuns = 5;

// Output that cannot be written must not pass for a finished document.
[[noreturn]] void reportWriteFailure(Session& s) {
  reportFatal(s, s.inPassOne() ? msg::kCannotWriteWorkFile : msg::kCannotWriteOutput);
}

}  // namespace

void openPassFiles(Session& s, std::string_view inputName, std::string_view outputName,
                   OpenMode outputMode) {
  s.pass.input = openNamedInput(s, inputName);
  if (!s.pass.input) reportFatal(s, msg::kCannotOpenInput);
  s.pass.output = openNamedOutput(s, outputName, outputMode);
  if (!s.pass.output) reportFatal(s, msg::kCannotOpenOutput);
}

void closePassFiles(Session& s) {
  s.pass.input.close();
  if (!s.pass.output.close()) reportWriteFailure(s);
}

bool readLine(Session& s, std::string& dest) { return s.pass.input.readLine(dest, kMaxLineRead); }

void writeLine(Session& s, std::string_view text) {
  if (s.line.options.deleteLine && s.passes.finalPass) return;
  s.pass.output.write(text);
  if (s.pass.output.failed()) reportWriteFailure(s);
}

void processFile(Session& s) {
  LineState& line = s.line;
  TextWriter& console = s.platform.console();
  s.pass.lineNumber = 0;
  markAllValid(s);
  clearTotals(s);
  clearValueStack(s);
  while (readLine(s, line.lineBuffer)) {
    line.lineTotal = 0.0;
    line.options.zeroDeletesLine = false;
    line.options.deleteLine = false;
    resetFieldOptions(s);
    clearCurrent(s);
    line.lineClean = true;
    scanLine(s);
    if (line.lineClean) {
      commitLine(s);
    } else {
      clearCurrent(s);
    }
    if (!s.program.consoleUsed) console.write("*");
    if (!s.inPassTwo()) writeLine(s, line.outputLine);
    ++s.pass.lineNumber;
    line.outputLine.clear();
    line.lineBuffer.clear();
  }
  if (!s.program.consoleUsed) console.write("\n");
}

void passOne(Session& s) {
  openPassFiles(s, s.program.names.inputName, s.program.names.workFileName, OpenMode::Write);
  processFile(s);
  closePassFiles(s);
}

void passTwo(Session& s) {
  PassState& passes = s.passes;
  do {
    openPassFiles(s, s.program.names.workFileName, s.program.names.outputName, OpenMode::Append);
    passes.passTwoClean = true;
    ++passes.passTwoRuns;
    processFile(s);
    closePassFiles(s);
  } while (!passes.passTwoClean && passes.passTwoRuns < kMaxPassTwoRuns &&
           s.program.retryAllowed);
}

void passThree(Session& s) {
  openPassFiles(s, s.program.names.workFileName, s.program.names.outputName, OpenMode::Append);
  s.passes.finalPass = true;
  processFile(s);
  closePassFiles(s);
}

}  // namespace vantorell
