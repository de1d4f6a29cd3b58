// All state of one program run, grouped by how long it lives: the program,
// the document run, the pass and the line. One Session is made per program
// run (a test makes a fresh one in a line); every routine takes it by
// reference.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "builtins/numeric.h"
#include "builtins/stacks.h"
#include "directives/dispatch.h"
#include "directives/expansion.h"
#include "directives/macro_table.h"
#include "driver/files.h"
#include "driver/platform.h"
#include "driver/report.h"
#include "expr/lexer.h"
#include "expr/symbol_table.h"
#include "fields/column_table.h"
#include "fields/field_options.h"

namespace vantorell {

struct FileNames {
  std::string inputName;
  std::string outputName;
  std::string workFileName = "TEMP.FIL";
  std::string messageDevice = "CON:";
};

// The template as the first document run read it, for the runs after it.
struct TemplateCache {
  std::string identity;  // of the template file; empty when it is not an ordinary file
  FileCopy copy;
  bool writtenTo = false;  // the run writes to the template, so it is read afresh each time
};

// Files kept open or in memory from one pass and document run to the next.
struct KeptFiles {
  FileCopy workFileCopy;  // what the last pass 1 wrote to the work file
  TemplateCache templateCache;
  // The outputs come after the copy that the work file's writer fills, so
  // that they are closed (and hand on what they hold) while it still exists.
  OutputFile workFile;       // opened by the first pass 1, emptied by every later one
  OutputFile document;       // the output, opened by the first pass 2
  bool workFileNew = false;  // the work file was opened by the current pass 1
};

// How far one document run may go where a few bytes of template could ask
// for work without end. The program runs with these values, which its
// messages name; a fuzzer lowers them so that each of its inputs stays
// quick while the same code meets the bounds.
struct Limits {
  size_t expandedLine = kMaxExpandedLine;
  int32_t producingDirectives = kMaxProducingDirectives;
  size_t producedText = kMaxProducedText;
};

// Lives for the whole program, across document runs.
struct ProgramState {
  Limits limits;
  FileNames names;
  bool moreInput = false;
  bool retryAllowed = true;
  bool consoleUsed = false;
  ErrorCategory currentCategory = ErrorCategory::None;
  NumberFormat format;
  ColumnTable columns;
  SymbolTable symbols;
  LexerState lexer;
  ValueStack values;
  ArgumentStack arguments;
  RandomGenerator random;
  MacroTable macros;
  MacroArguments macroArguments;
  DirectiveState directives;
  KeptFiles kept;
};

// The pass flags, set afresh at the start of every document run; the other
// subsystems tell the passes apart by them alone.
struct PassState {
  int passTwoRuns = 0;
  bool finalPass = false;
  bool passTwoClean = false;
  // #include and #repeat directives obeyed in this run's pass 1, bounded so
  // that files that include one another cannot multiply the work without end.
  int32_t producingDirectives = 0;
  bool inputRead = false;  // an #input directive read an answer in this run
  // Characters of the lines that #include and #repeat directives have
  // handed on in this run's pass 1, written or obeyed, bounded so that
  // repetitions of long lines cannot multiply the work without end.
  size_t producedText = 0;
};

// Lives for one pass.
struct PassProgress {
  int32_t lineNumber = 0;
  InputFile input;
  OutputFile* output = nullptr;  // the work file in pass 1, the document in passes 2 and 3
};

// Lives for one line (the strings keep their storage from line to line).
struct LineState {
  std::string lineBuffer;
  std::string outputLine;
  double lineTotal = 0.0;
  FieldOptions options;
  bool lineClean = true;
  int32_t column = 0;
  std::string fieldText;
  FieldWork fieldWork;
  // How often each message has been shown for this line, so that a line
  // whose expansion repeats a fault thousands of times shows a bounded
  // number of reports.
  std::vector<std::pair<std::string, int32_t>> reportCounts;
};

struct Session {
  explicit Session(Platform& os, const Limits& limits = Limits{});

  Platform& platform;
  ProgramState program;
  PassState passes;
  PassProgress pass;
  LineState line;

  bool inPassOne() const { return passes.passTwoRuns == 0; }
  bool inPassTwo() const { return passes.passTwoRuns >= 1 && !passes.finalPass; }
  bool inPassThree() const { return passes.finalPass; }
};

}  // namespace vantorell
