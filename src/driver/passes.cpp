#include "driver/passes.h"

#include <algorithm>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "builtins/stacks.h"
#include "core/messages.h"
#include "core/origins.h"
#include "session.h"
#include "fields/column_table.h"
#include "fields/field_options.h"
#include "fields/scanner.h"

namespace vantorell {

namespace {

constexpr int kMaxPassTwoRuns = 5;
constexpr size_t kKeptCopyLimit = 1 << 20;

// Where the first "[[" or '#' of text begins, whichever comes first; the
// scan ends there, so that it costs the distance to the mark however much
// text follows.
size_t firstFieldOrHash(std::string_view text) {
  const char* data = text.data();
  const size_t n = text.size();
  auto isMark = [&](size_t at) {
    return data[at] == '#' || (data[at] == '[' && at + 1 < n && data[at + 1] == '[');
  };
  size_t at = 0;
#ifdef __SSE2__
  const __m128i hash = _mm_set1_epi8('#');
  const __m128i open = _mm_set1_epi8('[');
  for (; at + 16 <= n; at += 16) {
    __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
    auto mask = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(block, hash), _mm_cmpeq_epi8(block, open))));
    for (; mask != 0; mask &= mask - 1) {
      size_t candidate = at + static_cast<size_t>(__builtin_ctz(mask));
      if (isMark(candidate)) return candidate;
    }
  }
#endif
  for (; at < n; ++at) {
    if (isMark(at)) return at;
  }
  return std::string_view::npos;
}

// Where the first mark that the line loop must see for itself stands: a
// "[[" that may open a field, or in pass 1 a '#' that may begin a
// directive; the search ends at the first mark, so that every byte is
// looked at a bounded number of times however the marks are spread. 0 in
// pass 1 once macros are defined, since any text may then be a macro use.
size_t firstSpecialMark(Session& s, std::string_view text) {
  if (!s.inPassOne()) return text.find("[[");
  if (s.program.macros.macrosDefined) return 0;
  return firstFieldOrHash(text);
}

// How many pieces readLine would make of these complete lines: one per
// line, more for a line longer than a piece; lineEnds receives the lines.
size_t measurePieces(std::string_view lines, size_t& lineEnds) {
  size_t pieces = 0;
  size_t lineStart = 0;
  lineEnds = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i] != '\n') continue;
    ++lineEnds;
    size_t length = i - lineStart + 1;
    pieces += length <= kMaxLineRead ? 1 : (length + kMaxLineRead - 1) / kMaxLineRead;
    lineStart = i + 1;
  }
  return pieces;
}

// The same count, in the common case of lines no longer than a piece just
// the number of line ends, counted 64 bytes at a time. A line longer than a
// piece leaves at least 8 blocks of 64 bytes in a row without a line end;
// where that is seen, the lines are measured one by one.
size_t countPieces(std::string_view lines, size_t& lineEnds) {
#ifdef __SSE2__
  constexpr int kLongLineBlocks = (static_cast<int>(kMaxLineRead) - 63) / 64;
  const char* data = lines.data();
  const __m128i newline = _mm_set1_epi8('\n');
  const __m128i zero = _mm_setzero_si128();
  auto newlinesIn = [&](size_t at) {
    return _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at)), newline);
  };
  auto total = [&](__m128i counts) {
    __m128i sums = _mm_sad_epu8(counts, zero);
    return static_cast<size_t>(_mm_cvtsi128_si32(sums)) +
           static_cast<size_t>(_mm_cvtsi128_si32(_mm_unpackhi_epi64(sums, sums)));
  };
  size_t pieces = 0;
  __m128i counts = zero;  // per byte lane, at most 4 a block, emptied before it can overflow
  int blocksCounted = 0;
  int emptyRun = 0;
  size_t i = 0;
  for (; i + 64 <= lines.size(); i += 64) {
    __m128i a = newlinesIn(i), b = newlinesIn(i + 16), c = newlinesIn(i + 32),
            d = newlinesIn(i + 48);
    if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d))) == 0) {
      if (++emptyRun >= kLongLineBlocks) return measurePieces(lines, lineEnds);
      continue;
    }
    emptyRun = 0;
    // A match is -1 in its lane, so subtracting counts it.
    counts = _mm_sub_epi8(_mm_sub_epi8(counts, a), b);
    counts = _mm_sub_epi8(_mm_sub_epi8(counts, c), d);
    if (++blocksCounted == 63) {
      pieces += total(counts);
      counts = zero;
      blocksCounted = 0;
    }
  }
  pieces += total(counts);
  for (; i < lines.size(); ++i) pieces += data[i] == '\n' ? 1 : 0;
  lineEnds = pieces;
  return pieces;
#else
  return measurePieces(lines, lineEnds);
#endif
}

// Takes the plain lines at the front of the pass's buffered input a whole
// buffer at a time: the same stars, line numbers and output as one by one.
// Called at the start of a line only, and it searches forward from there,
// so the bytes of a line are looked at a bounded number of times however
// many pieces the line is read in.
void passPlainLines(Session& s) {
  TextReader& reader = s.pass.input.reader();
  std::string_view text = reader.buffered();
  size_t special = firstSpecialMark(s, text);
  // The plain lines end where the line holding the mark begins, or with the
  // last complete line in the buffer.
  const void* lastEnd = memrchr(text.data(), '\n', std::min(special, text.size()));
  if (lastEnd == nullptr) return;
  std::string_view plain =
      text.substr(0, static_cast<size_t>(static_cast<const char*>(lastEnd) - text.data()) + 1);
  size_t lineEnds = 0;
  size_t pieces = countPieces(plain, lineEnds);
  if (!s.inPassTwo()) {
    s.pass.output->write(plain);
    if (s.pass.output->failed()) reportWriteFailure(s);
    if (s.inPassOne()) s.program.origins.copied(plain, pieces, lineEnds);
  }
  if (s.showsProgress()) {
    s.platform.console().repeat('*', pieces);
  }
  s.pass.lineNumber += static_cast<int32_t>(pieces);
  reader.consume(plain.size());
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
      return openTextInput(kept.workFileCopy.text);
    }
    return openNamedInput(s, name);
  }
  TemplateCache& cache = kept.templateCache;
  if (cache.copy.whole && !cache.writtenTo) return openTextInput(cache.copy.text);
  cache.identity = cache.writtenTo ? "" : s.platform.fileIdentity(mapDeviceName(name));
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

}  // namespace

void openPassFiles(Session& s, std::string_view inputName, std::string_view outputName,
                   OpenMode outputMode) {
  KeptFiles& kept = s.program.kept;
  bool toWorkFile = outputMode == OpenMode::Write;  // only pass 1 empties its output
  s.pass.input = openPassInput(s, inputName, toWorkFile);
  if (!s.pass.input) reportFatal(s, msg::kCannotOpenInput);
  if (toWorkFile) {
    s.pass.output = &openWorkFile(s, outputName);
  } else {
    if (!kept.document) kept.document = openNamedOutput(s, outputName, outputMode);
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

void closeKeptFiles(Session& s) {
  if (!s.program.kept.workFile.close()) reportFatal(s, msg::kCannotWriteWorkFile);
  if (!s.program.kept.document.close()) reportFatal(s, msg::kCannotWriteOutput);
}

bool readLine(Session& s, std::string& dest) {
  return s.pass.input.readLine(dest, kMaxLineRead);
}

void processFile(Session& s) {
  LineState& line = s.line;
  TextWriter& console = s.platform.console();
  s.pass.lineNumber = 0;
  markAllValid(s);
  clearTotals(s);
  clearValueStack(s);
  bool atLineStart = true;
  for (;;) {
    if (atLineStart) passPlainLines(s);
    if (!readLine(s, line.lineBuffer)) break;
    atLineStart = line.lineBuffer.ends_with('\n');
    line.lineTotal = 0.0;
    line.reportCounts.clear();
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
    if (s.showsProgress()) console.put('*');
    if (!s.inPassTwo()) writeLine(s, line.outputLine);
    if (s.inPassOne()) s.program.origins.wroteLine(line.outputLine, atLineStart);
    ++s.pass.lineNumber;
    line.outputLine.clear();
    line.lineBuffer.clear();
  }
  if (s.showsProgress()) console.write("\n");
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
