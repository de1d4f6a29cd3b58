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

// firstMark as pass 1 sees it: a '#', a "[[" or a place where a macro name
// may begin.
size_t firstPassOneMark(Session& s, std::string_view text) {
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

// Where the first mark stands that the scanner must see: a "[[" that may
// open a field, and in pass 1 also a '#' or a place where a macro name may
// begin; npos when there is none. Under an expanded-line bound below a piece,
// with macros defined, every text is marked at 0, since expansion must cut it.
size_t firstMark(Session& s, Pass pass, std::string_view text) {
  if (pass != Pass::One) return scan::findDoubled(text, 0, '[');
  return firstPassOneMark(s, text);
}

// Hands on text without marks, a whole number of pieces, as the scanner
// would: a star for each piece, then the text unchanged (pass 2 writes
// nothing), and a line number for each piece.
void passPlainText(Session& s, Pass pass, std::string_view text, size_t pieces) {
  if (s.showsProgress()) s.platform.console().repeat('*', pieces);
  if (pass != Pass::Two) writeOutput(s, text);
  s.pass.lineNumber += static_cast<int32_t>(pieces);
}

// Hands on the directive marker lines at the front of a later pass's
// buffered input as the scanner would: each is a deleted line whose field
// evaluates nothing, so it gets its star and its line number and no output.
void passMarkerLines(Session& s, TextReader& reader) {
  const MarkerLines markers = markerLinesAt(reader.buffered());
  if (markers.count == 0) return;
  if (s.showsProgress()) s.platform.console().repeat('*', markers.count);
  s.pass.lineNumber += static_cast<int32_t>(markers.count);
  reader.consume(markers.bytes);
}

// Takes the plain lines at the front of the pass's buffered input, up to
// the line that holds the first mark, and tells where that mark stands in
// what is left buffered (npos: none there). Called at the start of a line
// only, so the bytes of a long line read in many pieces are searched once. A
// document that goes to the console between the stars takes its lines one
// by one, each after its star.
size_t passPlainLines(Session& s, Pass pass, bool documentToConsole) {
  if (documentToConsole && pass == Pass::Three && s.showsProgress()) return scan::npos;
  TextReader& reader = s.pass.input.reader();
  const std::string_view text = reader.buffered();
  const size_t mark = firstMark(s, pass, text);
  if (mark == 0) {
    // No line stands before it. A later pass hands on the directive markers
    // that begin the text; the piece after them goes to the scanner, which
    // is right for a plain one too.
    if (pass != Pass::One) passMarkerLines(s, reader);
    return 0;
  }
  // No line end stands between the complete lines and the mark, or the end of the text.
  const scan::Lines lines = scan::completeLines(text, mark, '\n', kMaxLineRead);
  if (lines.end == 0) return mark;
  const std::string_view plain = text.substr(0, lines.end);
  passPlainText(s, pass, plain, lines.pieces);
  if (pass == Pass::One) s.program.origins.copied(plain, lines.pieces, lines.count);
  reader.consume(plain.size());
  return mark == scan::npos ? mark : mark - plain.size();
}

// Works one piece that holds a mark through the scanner and writes the line
// it became; pass 1 records the piece in the origin log, whose place the
// caller moves on.
void scanPiece(Session& s, Pass pass) {
  LineState& line = s.line;
  line.lineTotal = 0.0;
  s.reporter.startLine();
  line.options = FieldOptions{};
  line.lineClean = true;
  scanLine(s);
  if (pass == Pass::One) s.program.origins.wrote(line.lineBuffer);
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
  // Pass 2 writes nothing, and pass 3 leaves out a line whose options delete it.
  if (pass == Pass::One) {
    writeOutput(s, line.lineBuffer);
  } else if (pass == Pass::Three && !line.options.deleteLine) {
    writeOutput(s, line.outputLine);
  }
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
  if (cache.copy.whole && !cache.writtenTo) {
    // Under a code page the copy is decoded afresh, with its reports.
    CodePage* page = s.program.codePage;
    if (page == nullptr) return kept.copyReader.open(cache.copy.decodedText());
    return InputFile(openDecodingReader(*page, std::make_unique<ViewSource>(cache.copy.text)), page,
                     &s.reporter);
  }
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
  // --check keeps the work file in memory whatever its size, and writes no file.
  const size_t limit = s.program.options.check ? SIZE_MAX : kKeptCopyLimit;
  kept.workFile = openNamedOutput(s, name, OpenMode::Write, &kept.workFileCopy, limit);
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
// expansion change; the later passes view it where the input holds it.
bool readLine(Session& s, Pass pass) {
  LineState& line = s.line;
  if (pass != Pass::One) return s.pass.input.readPiece(line.text, line.lineBuffer, kMaxLineRead);
  if (!s.pass.input.readLine(line.lineBuffer, kMaxLineRead)) return false;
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
  const Pass pass = s.pass.which;  // the same to the loop's end
  bool atLineStart = true;
  for (;;) {
    const size_t mark = atLineStart ? passPlainLines(s, pass, documentToConsole) : scan::npos;
    // The next piece: it holds a mark, crosses the end of the buffered input or continues a line.
    if (!readLine(s, pass)) break;
    const std::string_view piece = line.text;
    atLineStart = piece.ends_with('\n');
    // The piece begins the text that passPlainLines searched: a mark found there that
    // begins a byte before the piece's end is taken to lie in it (the scanner is right
    // either way), and only a piece without one is searched again.
    const bool marked =
        (mark != scan::npos && mark + 1 < piece.size()) || firstMark(s, pass, piece) != scan::npos;
    if (!marked) {
      passPlainText(s, pass, piece, 1);
      if (pass == Pass::One) s.program.origins.wroteLine(piece);
    } else {
      scanPiece(s, pass);
      if (pass == Pass::One && atLineStart) s.program.origins.nextLine();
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
  s.program.kept.documentsDone = true;
  if (!s.program.kept.workFile.close()) reportFatal(s, msg::kCannotWriteWorkFile);
  closeDocument(s);
}

void passOne(Session& s) {
  s.enterPass(Pass::One);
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
    s.enterPass(Pass::Two);
    processFile(s);
    closePassFiles(s);
  } while (!run.passTwoClean && run.passTwoRuns < kMaxPassTwoRuns && s.program.retryAllowed);
}

void passThree(Session& s) {
  openPassFiles(s, s.program.names.workFileName, s.program.names.outputName, OpenMode::Append);
  s.enterPass(Pass::Three);
  processFile(s);
  closePassFiles(s);
}

}  // namespace vantorell
