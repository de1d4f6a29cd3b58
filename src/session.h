// All state of one program run, grouped by how long it lives; the one header
// that gathers every subsystem's state.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "builtins/numeric.h"
#include "builtins/stacks.h"
#include "core/codepage.h"
#include "core/csv.h"
#include "core/files.h"
#include "core/limits.h"
#include "core/options.h"
#include "core/origins.h"
#include "core/platform.h"
#include "core/report.h"
#include "directives/define_directives.h"
#include "directives/dispatch.h"
#include "directives/expansion.h"
#include "directives/macro_table.h"
#include "expr/lexer.h"
#include "expr/symbol_table.h"
#include "fields/column_table.h"
#include "fields/field_options.h"

namespace vantorell {

struct FileNames {
  std::string inputName;
  std::string outputName;
  std::string workFileName{kWorkFileName};
  std::string messageDevice{kConsoleDevice};
  // The output is a file that --output-each has just made in its own folder.
  bool outputIsNew = false;
};

// Lives for the whole program, across document runs.
struct ProgramState {
  Limits limits;
  Options options;
  // --codepage: its tables, owned by the run control; null: bytes are bytes.
  CodePage* codePage = nullptr;
  FileNames names;
  bool moreInput = false;
  bool retryAllowed = true;
  bool consoleUsed = false;
  ErrorCategory currentCategory = ErrorCategory::None;
  ReportTally reports;
  NumberFormat format;
  ColumnTable columns;
  SymbolTable symbols;
  ValueStack values;
  ArgumentStack arguments;
  RandomGenerator random;
  MacroTable macros;
  DirectiveState directives;
  KeptFiles kept;
  MergeAnswers answers;  // --answers: the rows that the #input directives take
  // --output-each names files by answers: each document run keeps those it took.
  bool keepsAnswers = false;
  // Where each line of the work file came from, recorded afresh by every
  // pass 1; kept, like the work file, from one document run to the next.
  OriginLog origins;
};

// Lives for one document run; the pass flags by which the subsystems tell
// the passes apart are set afresh at its start.
struct DocumentRun {
  int passTwoRuns = 0;
  bool finalPass = false;
  bool passTwoClean = false;
  // #include and #repeat directives obeyed inside other ones in this run's
  // pass 1, bounded so that files that include one another end.
  int32_t producingDirectives = 0;
  bool inputRead = false;  // an #input directive read an answer in this run
  // Characters of the lines that #include and #repeat have handed on in
  // this run's pass 1, written or obeyed.
  size_t producedText = 0;
  // Under keepsAnswers, each answer that an #input took, with its name.
  std::vector<std::pair<std::string, std::string>> answersTaken;
};

// Lives for one pass.
struct PassState {
  int32_t lineNumber = 0;
  InputFile input;
  OutputFile* output = nullptr;  // the work file in pass 1, the document in passes 2 and 3
};

// Lives for one line (the strings keep their storage from line to line).
struct LineState {
  std::string lineBuffer;  // pass 1's line, which its directives and expansion change
  // The piece being worked: pass 1's line buffer, a view of the input in the later passes.
  std::string_view text;
  std::string outputLine;
  double lineTotal = 0.0;
  FieldOptions options;
  bool lineClean = true;
  int32_t column = 0;
  std::string_view fieldText;  // the field being processed, "[[" to "]]", within text
  // How often each message has been reported on this line, which bounds them.
  std::vector<std::pair<std::string, int32_t>> reportCounts;
};

// Storage that one expression, one macro use, one #input or one field needs
// while it is worked, kept so that the common path allocates nothing once it
// has grown.
struct Scratch {
  LexerState lexer;
  MacroArguments macro;
  InputWork input;
  FieldWork field;
};

struct Session {
  explicit Session(Platform& os, const Limits& limits = Limits{}) : platform(os) {
    program.limits = limits;
  }

  Platform& platform;
  ProgramState program;
  DocumentRun run;
  PassState pass;
  LineState line;
  Scratch scratch;

  // Progress stars (and the line end after them) show until something else
  // has used the console, and never under --quiet.
  bool showsProgress() const { return !program.consoleUsed && !program.options.quiet; }

  bool inPassOne() const { return run.passTwoRuns == 0; }
  bool inPassTwo() const { return run.passTwoRuns >= 1 && !run.finalPass; }
  bool inPassThree() const { return run.finalPass; }
};

}  // namespace vantorell
