// All state of one program run, grouped by how long it lives; the one header
// that gathers every subsystem's state, with the entry points by which the
// subsystems above core reach core's reporter and files through it.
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
#include "core/messages.h"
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
#include "expr/warnings.h"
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
  ErrorCategory currentCategory = ErrorCategory::None;  // of the last report made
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
  // --output-each names files by answers: under it, each answer that an
  // #input took in the current document run, with its name.
  bool keepsAnswers = false;
  std::vector<std::pair<std::string, std::string>> answersTaken;
  // Where each line of the work file came from, recorded afresh by every
  // pass 1; kept, like the work file, from one document run to the next.
  OriginLog origins;
  // The macro name closest to a name that no expression knows, for the
  // report's suggestion; set by the run control, which sees the macros.
  NameFinder closestMacroName = nullptr;
};

// Lives for one document run.
struct DocumentRun {
  int passTwoRuns = 0;  // pass 2 runs made so far
  bool passTwoClean = false;
  // #include and #repeat directives obeyed inside other ones in this run's
  // pass 1, bounded so that files that include one another end.
  int32_t producingDirectives = 0;
  bool inputRead = false;  // an #input directive read an answer in this run
  // The #input directives of this run that read standard input, and those
  // of them that met its end.
  int32_t typedAnswers = 0;
  int32_t answersPastEnd = 0;
  // Characters of the lines that #include and #repeat have handed on in
  // this run's pass 1, written or obeyed.
  size_t producedText = 0;
};

// The passes of a document run: pass 1 reads the template into the work
// file, pass 2 (run up to five times) evaluates the fields, and pass 3, the
// final one, writes the document.
enum class Pass { One, Two, Three };

// Lives for one pass.
struct PassState {
  Pass which = Pass::One;  // set by Session::enterPass, which the line loop calls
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
  explicit Session(Platform& os, const Limits& limits = Limits{})
      : platform(os), reporter(os, program.origins, program.currentCategory) {
    program.limits = limits;
    enterPass(Pass::One);
  }

  Platform& platform;
  ProgramState program;
  DocumentRun run;
  PassState pass;
  LineState line;
  Scratch scratch;
  Reporter reporter;  // of the whole program, its tally with it

  // Progress stars (and the line end after them) show until something else
  // has used the console, and never under --quiet.
  bool showsProgress() const { return !program.consoleUsed && !program.options.quiet; }

  // Makes which the running pass, as pass.which tells, and lets the reporter
  // know what that pass shows: only the final pass shows every category.
  void enterPass(Pass which) {
    pass.which = which;
    if (which == Pass::One) {
      reporter.startPass(false, ShownLine{&line.lineBuffer, nullptr, nullptr, &line.fieldText});
    } else {
      reporter.startPass(which == Pass::Three,
                         ShownLine{nullptr, &line.text, &pass.lineNumber, &line.fieldText});
    }
  }
};

// Whether warnings about the field being processed are made now: in the
// final pass, unless --no-warnings turned them off.
inline bool fieldWarningsShown(const Session& s) {
  return s.reporter.warnsAtFields() && !s.line.fieldText.empty();
}

// Reports message under category, as Reporter::error does.
inline void reportError(Session& s, ErrorCategory category, std::string_view message) {
  s.reporter.error(category, message);
}
// Reports message as reportError does, unless this line has reported it already.
inline void reportOncePerLine(Session& s, ErrorCategory category, std::string_view message) {
  s.reporter.oncePerLine(category, message);
}
// Shows text (whole lines) as a report of category made outside any line.
inline void reportOutsideLine(Session& s, ErrorCategory category, std::string_view text) {
  s.reporter.outsideLine(category, text);
}
[[noreturn]] inline void reportFatal(Session& s, std::string_view message) {
  s.reporter.fatal(message);
}
// Shows what the last line read held that the code page of --codepage could
// not, if anything.
inline void reportUnreadable(Session& s) {
  if (s.program.codePage != nullptr) reportUnreadable(*s.program.codePage, s.reporter);
}

// What opening a file by name uses of the session.
inline FileAccess filesOf(Session& s) {
  return FileAccess{
      s.platform, s.program.codePage,      s.program.names.workFileName, s.program.kept,
      s.reporter, s.program.options.check, s.program.options.quiet};
}
inline InputFile openNamedInput(Session& s, std::string_view name, FileCopy* copy = nullptr,
                                size_t copyLimit = 0) {
  return openNamedInput(filesOf(s), name, copy, copyLimit);
}
inline OutputFile openNamedOutput(Session& s, std::string_view name, OpenMode mode,
                                  FileCopy* copy = nullptr, size_t copyLimit = 0) {
  return openNamedOutput(filesOf(s), name, mode, copy, copyLimit);
}
// Opens name under --safe's confinement to the template's folder.
inline InputFile openConfinedInput(Session& s, std::string_view name, bool& refused) {
  return openConfinedInput(filesOf(s), s.program.names.inputName, name, refused);
}
// Sends message to the message device at once.
inline void sendToMessageDevice(Session& s, std::string_view message) {
  sendToMessageDevice(filesOf(s), s.program.names.messageDevice, message);
}

// The Fatal report for output of the running pass that could not be written:
// output that cannot be written must not pass for a finished document.
[[noreturn]] inline void reportWriteFailure(Session& s) {
  s.reporter.fatal(s.pass.which == Pass::One ? msg::kCannotWriteWorkFile : msg::kCannotWriteOutput);
}
// Writes text to the pass's output; a failed write ends the run with a Fatal report.
inline void writeOutput(Session& s, std::string_view text) {
  if (!s.pass.output->write(text)) reportWriteFailure(s);
}

}  // namespace vantorell
