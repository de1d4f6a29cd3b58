#include "driver/passes.h"

#include "builtins/stacks.h"
#include "core/messages.h"
#include "core/origins.h"
#include "core/scan.h"
#include "expr/symbol_table.h"
#include "fields/column_table.h"
#include "fields/field_options.h"
#include "fields/scanner.h"
#include "session.h"

namespace vantorell {

namespace {

constexpr int kMaxPassTwoRuns = 5;
constexpr size_t kKeptCopyLimit = 1 << 20;

// firstMark in pass 1, out of line, so that the later passes' search is inline.
[[gnu::noinline]] size_t firstPassOneMark(Session& s, std::string_view text) {
  const MacroTable& macros = s.program.macros;
  if (macros.macrosDefined() && s.program.limits.expandedLine < kMaxLineRead) return 0;
  const size_t n = text.size();
  for (size_t at = 0; (at = macros.index.nextMark(text, at, n)) < n; ++at) {
    // A '[' is a mark when another follows it, or when a name may begin with it.
    if (text[at] != '[' || (at + 1 < n && text[at + 1] == '[') ||
        macros.index.mayBeginAt(text, at)) {
      return at;
    }
  }
  return scan::npos;
}

// Which pass the line loop runs, asked once: it stays the same to the loop's end.
struct Pass {
  bool one;
  bool two;
  bool three;
};

// Where the first mark stands that the scanner must see: a "[[" that may
// open a field, and in pass 1 also a '#' or a place where a macro name may
// begin; npos when there is none. Under an expanded-line bound below a piece,
// with macros defined, every text is marked at 0, since expansion must cut it.
[[gnu::always_inline]] inline size_t firstMark(Session& s, Pass pass, std::string_view text) {
  if (!pass.one) return scan::findDoubled(text, 0, '[');
  return firstPassOneMark(s, text);
}

// Hands on text without marks, a whole number of pieces, as the scanner
// would: a star for each piece, then the text unchanged (pass 2 writes
// nothing), and a line number for each piece.
void passPlainText(Session& s, Pass pass, std::string_view text, size_t pieces) {
  if (s.showsProgress()) s.platform.console().repeat('*', pieces);
  if (!pass.two) writeOutput(s, text);
  s.pass.lineNumber += static_cast<int32_t>(pieces);
}

// What passPlainLines leaves buffered: where the first mark stands in it
// (npos: none there), and how many bytes at its front hold no line end
// (npos: the whole buffered text).
struct Unread {
  size_t mark = scan::npos;
  size_t plain = 0;
};

// Takes the plain lines at the front of the pass's buffered input, up to
// the line that holds the first mark. Called at the start of a line only,
// so the bytes of a long line read in many pieces are searched once. A
// document that goes to the console between the stars takes its lines one
// by one, each after its star.
Unread passPlainLines(Session& s, Pass pass, bool documentToConsole) {
  if (documentToConsole && pass.three && s.showsProgress()) return {};
  TextReader& reader = s.pass.input.reader();
  const std::string_view text = reader.buffered();
  const size_t mark = firstMark(s, pass, text);
  if (mark == 0) return {0, 0};  // no line stands before it
  // No line end stands between the complete lines and the mark, or the end of the text.
  const scan::Lines lines = scan::completeLines(text, mark, '\n', kMaxLineRead);
  if (lines.end == 0) return {mark, mark};
  const std::string_view plain = text.substr(0, lines.end);
  passPlainText(s, pass, plain, lines.pieces);
  if (pass.one) s.program.origins.copied(plain, lines.pieces, lines.count);
  reader.consume(plain.size());
  const size_t rest = mark == scan::npos ? mark : mark - plain.size();
  return {rest, rest};
}

// Works one piece that holds a mark through the scanner and writes the line
// it became; pass 1 records the piece in the origin log, whose place the
// caller moves on.
void scanPiece(Session& s, Pass pass) {
  LineState& line = s.line;
  line.lineTotal = 0.0;
  line.reportCounts.clear();
  line.options = FieldOptions{};
  line.lineClean = true;
  const bool marker = scanLine(s);
  if (pass.one) s.program.origins.wrote(line.lineBuffer, marker);
  // Either way the line's values are forgotten, so the next line starts
  // without any; most lines recorded none and need neither call.
  if (!s.program.columns.touched.empty()) {
    if (line.lineClean) {
      commitLine(s);
    } else {
      clearCurrent(s);
    }
  }
  if (s.showsProgress()) s.platform.console().put('*');
  if (!pass.two) writeLine(s, pass.one ? line.lineBuffer : line.outputLine);
  ++s.pass.lineNumber;
}

// A -M series reads, writes and reopens the same files for every document,
// so what can be is kept from one pass and document run to the next, with
// the files ending up as they would with a reopening every pass:
// - the template as the first run read it, unless the run writes to it;
// - the work file, open, emptied by every pass 1, with a copy in memory
//   while it is small, which passes 2 and 3 read instead of the file;
// - the document output, open, flushed at the end of every pass (a printer
//   so gets one job).
InputFile openPassInput(Session& s, std::string_view name, bool readsTemplate) {
  KeptFiles& kept = s.program.kept;
  if (!readsTemplate) {
    if (name == s.program.names.workFileName && kept.workFileCopy.whole) {
      return kept.copyReader.open(kept.workFileCopy.decodedText());
    }
    return openNamedInput(s, name);
  }
  TemplateCache& cache = kept.templateCache;
  if (cache.copy.whole && !cache.writtenTo) return openTemplateCopy(s, cache.copy);
  if (cache.writtenTo) cache.copy = FileCopy{};
  cache.identity = cache.writtenTo ? "" : s.platform.fileIdentity(std::string(mapDeviceName(name)));
  if (cache.identity.empty()) return openNamedInput(s, name);
  return openNamedInput(s, name, &cache.copy, kKeptCopyLimit);
}

OutputFile& openWorkFile(Session& s, std::string_view name) {
  KeptFiles& kept = s.program.kept;
  kept.workFileNew = false;
  if (kept.workFile && kept.workFile.rewind()) return kept.workFile;
  kept.workFile.close();
  kept.workFile = openNamedOutput(s, name, OpenMode::Write, &kept.workFileCopy, kKeptCopyLimit);
  kept.workFileNew = true;
  return kept.workFile;
}

// Opens the pass's input and its output (the work file for Write, else the
// document); either failing ends the run with a Fatal report.
void openPassFiles(Session& s, std::string_view inputName, std::string_view outputName,
                   OpenMode outputMode) {
  KeptFiles& kept = s.program.kept;
  bool toWorkFile = outputMode == OpenMode::Write;  // only pass 1 empties its output
  s.pass.input = openPassInput(s, inputName, toWorkFile);
  if (!s.pass.input) reportFatal(s, msg::kCannotOpenInput);
  if (toWorkFile) {
    s.pass.output = &openWorkFile(s, outputName);
  } else {
    if (!kept.document) {
      const bool isNew = s.program.names.outputIsNew;
      kept.document = openNamedOutput(s, outputName, isNew ? OpenMode::AppendNew : outputMode);
    }
    s.pass.output = &kept.document;
  }
  if (!*s.pass.output) reportFatal(s, msg::kCannotOpenOutput);
}

// The kept outputs hand on what they hold when their buffers fill, when a
// file is opened by name and at the end of the program; a work file just
// opened is written at the end of its pass, so that a work file that cannot
// be written stops the first run before it has made a document.
void closePassFiles(Session& s) {
  s.pass.input.close();
  KeptFiles& kept = s.program.kept;
  OutputFile& output = *s.pass.output;
  s.pass.output = nullptr;
  bool written = &output == &kept.document ? !output.failed() : output.flush();
  if (written && &output == &kept.workFile && kept.workFileNew) written = output.sync();
  if (!written) reportWriteFailure(s);
}

// Reads the next piece of the pass's input into s.line.text; false at the
// end. Pass 1 reads it into the line buffer, which its directives and
// expansion change; the later passes view it where the input holds it. The
// first plain bytes buffered are known to hold no line end.
bool readLine(Session& s, Pass pass, size_t plain) {
  LineState& line = s.line;
  if (!pass.one) return s.pass.input.readPiece(line.text, line.lineBuffer, kMaxLineRead, plain);
  if (!s.pass.input.readLine(line.lineBuffer, kMaxLineRead, plain)) return false;
  line.text = line.lineBuffer;
  return true;
}

// Runs the pass's line loop over its input, from line 0 with fresh totals.
void processFile(Session& s) {
  LineState& line = s.line;
  s.pass.lineNumber = 0;
  markAllValid(s);
  clearTotals(s);
  clearValueStack(s);
  beginPass(s.program.symbols);  // no variable is read ahead of this pass's totals yet
  const bool documentToConsole = mapDeviceName(s.program.names.outputName) == "CON";
  const Pass pass{s.inPassOne(), s.inPassTwo(), s.inPassThree()};
  bool atLineStart = true;
  for (;;) {
    const Unread unread = atLineStart ? passPlainLines(s, pass, documentToConsole) : Unread{};
    const size_t mark = unread.mark;
    // The next piece: it holds a mark, crosses the end of the buffered input or continues a line.
    if (!readLine(s, pass, unread.plain)) break;
    const std::string_view piece = line.text;
    atLineStart = piece.ends_with('\n');
    // The piece begins the text that passPlainLines searched: a mark found there that
    // begins a byte before the piece's end is taken to lie in it (the scanner is right
    // either way), and only a piece without one is searched again.
    const bool marked =
        (mark != scan::npos && mark + 1 < piece.size()) || firstMark(s, pass, piece) != scan::npos;
    if (!marked) {
      passPlainText(s, pass, piece, 1);
      // A piece read whole holds no line end before its last byte.
      if (pass.one) s.program.origins.wroteLine(piece, atLineStart, atLineStart);
    } else {
      scanPiece(s, pass);
      if (pass.one && atLineStart) s.program.origins.nextLine();
    }
  }
  // What is reported after the loop shows no line, and no view outlives the input.
  line.lineBuffer.clear();
  line.text = {};
  if (s.showsProgress()) s.platform.console().write("\n");
}

}  // namespace

void closeDocument(Session& s) {
  if (!s.program.kept.document.close()) reportFatal(s, msg::kCannotWriteOutput);
}

void closeKeptFiles(Session& s) {
  if (!s.program.kept.workFile.close()) reportFatal(s, msg::kCannotWriteWorkFile);
  closeDocument(s);
}

void passOne(Session& s) {
  openPassFiles(s, s.program.names.inputName, s.program.names.workFileName, OpenMode::Write);
  s.program.origins.start(s.program.names.inputName);
  processFile(s);
  closePassFiles(s);
}

void passTwo(Session& s) {
  DocumentRun& run = s.run;
  do {
    openPassFiles(s, s.program.names.workFileName, s.program.names.outputName, OpenMode::Append);
    run.passTwoClean = true;
    ++run.passTwoRuns;
    processFile(s);
    closePassFiles(s);
  } while (!run.passTwoClean && run.passTwoRuns < kMaxPassTwoRuns && s.program.retryAllowed);
}

void passThree(Session& s) {
  openPassFiles(s, s.program.names.workFileName, s.program.names.outputName, OpenMode::Append);
  s.run.finalPass = true;
  processFile(s);
  closePassFiles(s);
}

}  // namespace vantorell
