#include "driver/run_control.h"

#include <new>
#include <optional>

#include "core/messages.h"
#include "core/report.h"
#include "directives/macro_table.h"
#include "driver/answers_file.h"
#include "driver/command_line.h"
#include "driver/output_each.h"
#include "driver/passes.h"
#include "expr/symbol_table.h"
#include "expr/warnings.h"
#include "session.h"

namespace vantorell {

namespace {

// What typed names keep: the console's line buffer holds 79 characters.
constexpr size_t kConsoleLineLimit = 79;

// The status of a run that showed reports or warnings under --strict or
// --check, and of a wrong long option.
constexpr int kUsageStatus = 2;

// Reads a typed name without its line end, cut to the console line (in the
// code page's characters, if one is set).
void readConsoleLine(Session& s, std::string& destination) {
  std::string typed;
  if (!s.platform.consoleInput().readLine(typed, std::string::npos)) typed.clear();
  if (!typed.empty() && typed.back() == '\n') typed.pop_back();
  if (typed.size() > kConsoleLineLimit) typed.resize(kConsoleLineLimit);
  destination = typed;
  if (s.program.codePage != nullptr && !s.program.codePage->unreadable.empty()) {
    reportOutsideLine(s, ErrorCategory::Macro,
                      "vantorell: the name typed: " + takeUnreadable(*s.program.codePage) + "\n");
  }
}

// Loads the code page that --codepage names and converts the names given
// into it; when that cannot be done, line asks for the usage message.
void loadCodePage(CommandLine& line, std::unique_ptr<CodePage>& page) {
  if (line.options.codepage.empty()) return;
  std::string error;
  page = CodePage::load(line.options.codepage, error);
  for (std::string* name : {&line.inputName, &line.outputName, &line.options.outputEach}) {
    std::string converted;
    if (!page) break;
    if (!page->fromUtf8(*name, converted)) {
      error = "the name '" + *name + "' holds a character that code page " + line.options.codepage +
              " lacks";
      page.reset();
      break;
    }
    *name = converted;
  }
  if (page) return;
  line.action = CommandLine::Action::Usage;
  line.usageMessage = error;
}

// Asks for the names the command line did not give; without an input name
// the output name is asked for too, unless --output-each names the outputs
// or --check writes none.
void promptForNames(Session& s, bool inputGiven, bool outputGiven) {
  TextWriter& console = s.platform.console();
  if (!inputGiven) {
    console.write(msg::kInputPrompt);
    readConsoleLine(s, s.program.names.inputName);
  }
  if (!s.program.options.outputEach.empty() || s.program.options.check) {
    if (!inputGiven) console.write(msg::kAfterPrompts);
  } else if (!inputGiven || !outputGiven) {
    console.write(msg::kOutputPrompt);
    readConsoleLine(s, s.program.names.outputName);
    console.write(msg::kAfterPrompts);
  }
}

void printBanner(Session& s) {
  if (!s.program.options.quiet) s.platform.console().write(msg::kBanner);
}

// From --seed or SOURCE_DATE_EPOCH, else from the time of day in hundredths.
void seedRandom(Session& s) {
  if (s.program.options.seed) {
    s.program.random.randomState = *s.program.options.seed;
    return;
  }
  TimeOfDay now = s.platform.timeOfDay();
  s.program.random.randomState =
      ((now.hours * 60 + now.minutes) * 60 + now.seconds) * 100 + now.hundredths;
}

// The macro name that an unknown name in an expression may have meant.
std::string closestMacro(const Session& s, std::string_view name, size_t limit, size_t& distance) {
  return closestMacroName(s.program.macros, name, limit, distance);
}

// The document of a -M series whose every #input met the end of the answers
// took its defaults alone: the answers end with a line end, which the series
// takes as the start of one more set. It stays, with a warning.
void warnEmptyLastDocument(Session& s, int64_t document) {
  if (!s.reporter.warningDue(WarningKind::EmptyDocument)) return;
  s.reporter.fileWarning(s.program.names.inputName,
                         "document " + std::to_string(document) +
                             " of the series read no answer (the answers end with a line end) "
                             "and took every #input's default; --answers with a CSV file makes "
                             "no such document");
}

// The documents of the command line, on a fresh Session whose state starts
// at its members' defaults; series, when --output-each gives each its file.
// Returns the status for a command line that cannot make a document (0 or 2).
int runDocuments(Session& s, const CommandLine& line, OutputSeries* series) {
  s.program.options = line.options;
  s.program.closestMacroName = &closestMacro;
  s.reporter.configure(line.options.briefReports, !line.options.noWarnings,
                       s.program.codePage != nullptr);
  readEnvironment(s.platform, s.program.options);
  s.program.names.inputName = line.inputName;
  s.program.names.outputName = line.outputName;
  promptForNames(s, line.inputGiven, line.outputGiven);
  resetCalculator(s);
  seedRandom(s);
  printBanner(s);
  if (!s.program.options.answersFile.empty()) {
    const AnswersRead read = readAnswersFile(s);
    if (read == AnswersRead::NoChosenRecord) return kUsageStatus;
    if (read == AnswersRead::NoDocument) return 0;
  }
  if (series != nullptr) series->start(s);
  // Under -M the documents go on while the last answer read left more to
  // come. A run that reads no answer ends the series as well: the next runs
  // could read none either, and would repeat without end.
  int64_t documents = 0;
  do {
    runDocument(s, series);
    ++documents;
    if (documents > 1 && s.run.typedAnswers > 0 && s.run.answersPastEnd == s.run.typedAnswers) {
      warnEmptyLastDocument(s, documents);
    }
    s.program.answers.nextRow();  // under --answers each run takes the next row
  } while (s.program.moreInput && s.run.inputRead && s.program.options.repeat);
  closeKeptFiles(s);
  if (series != nullptr) series->finish(s);
  return 0;
}

// At the end of a document run: the document goes to the output whole, and
// its end is marked as the point that a run ended in the middle of the next
// one (by a Fatal report or a signal) cuts it back to.
void markDocumentEnd(Session& s) {
  s.program.kept.document.markEnd();
}

// After a Fatal report: the documents finished are handed on, as far as they
// can be, and the document is cut back to the last whole one in the file.
void cutBackDocument(Session& s) {
  OutputFile& document = s.program.kept.document;
  if (!document) return;
  document.flush();
  document.cutBack();
}

// Writes the line after the Fatal report with message that names the file
// and says why it failed; series, when given, names the document's file.
void explainFatal(Session& s, std::string_view message, const OutputSeries* series) {
  const FileNames& names = s.program.names;
  std::string line(msg::kNote);
  // The answers file's reports name it and leave the reason to this line.
  if (message == msg::kCannotOpenInput || message == msg::kCannotOpenOutput ||
      message.starts_with(msg::kCannotOpenAnswers) || message.starts_with(msg::kUnclosedQuote)) {
    if (s.program.kept.failedOpen.empty()) return;
    line.append(s.program.kept.failedOpen);
  } else if (message == msg::kCannotWriteWorkFile) {
    line.append(msg::withName(msg::kWhyCannotWriteWorkFile, names.workFileName));
    line.append(s.platform.lastError());
    // A work file that fails once the documents are finished takes none of them.
    if (s.program.kept.documentsDone && s.program.kept.document) {
      line.append("\n").append(msg::kNote);
      line.append(msg::withName(msg::kDocumentsWhole, names.outputName));
    }
  } else if (message == msg::kCannotWriteOutput) {
    const std::string& output = series ? series->documentName(names.outputName) : names.outputName;
    line.append(msg::withName(msg::kWhyCannotWriteOutput, output));
    line.append(s.platform.lastError());
  } else {
    return;
  }
  // The report ends without a line end; this line begins on a line of its own.
  s.platform.writeError("\n" + line + "\n");
}

}  // namespace

void runDocument(Session& s, OutputSeries* series) {
  s.run = DocumentRun{};
  if (series != nullptr) series->beginDocument(s);
  passOne(s);
  if (series != nullptr) series->nameDocument(s);
  passTwo(s);
  passThree(s);
  markDocumentEnd(s);
  if (series != nullptr) series->endDocument(s);
}

int runProgram(Platform& os, const std::vector<std::string>& arguments) {
  return runProgram(os, arguments, Limits{});
}

int runProgram(Platform& os, const std::vector<std::string>& arguments, const Limits& limits) {
  CommandLine line = parseCommandLine(os, arguments);
  std::unique_ptr<CodePage> page;
  if (line.action == CommandLine::Action::Run) loadCodePage(line, page);
  switch (line.action) {
    case CommandLine::Action::Help:
    case CommandLine::Action::Version:
      os.console().write(line.action == CommandLine::Action::Help ? helpText() : kVersionText);
      os.console().flush();
      return 0;
    case CommandLine::Action::Usage:
      os.writeError("vantorell: " + line.usageMessage +
                    "\nTry 'vantorell --help' for more information.\n");
      return kUsageStatus;
    case CommandLine::Action::Run:
      break;
  }
  for (const std::string& name : line.namesTakenAsOptions) {
    os.writeError("vantorell: '" + name +
                  "' holds '-' and is taken as an option; put names that hold '-' after '--'\n");
  }
  int status = 0;
  {
    std::optional<CodePagePlatform> inCodePage;
    if (page) inCodePage.emplace(os, *page);
    Platform& platform = inCodePage ? *inCodePage : os;
    std::optional<OutputSeries> series;
    if (!line.options.outputEach.empty()) {
      std::string why;  // the pattern was read once already, as the command line gave it
      series.emplace(*parseOutputPattern(line.options.outputEach, why), line.options.force,
                     !line.options.check);
    }
    auto s = std::make_unique<Session>(platform, limits);
    s->program.codePage = page.get();
    s->program.keepsAnswers = series && series->usesAnswers();
    try {
      status = runDocuments(*s, line, series ? &*series : nullptr);
      s->reporter.summary();
      const ReportTally& tally = s->reporter.tally();
      const Options& o = s->program.options;
      if ((o.strict || o.check) && (tally.total() > 0 || tally.warnings > 0)) {
        status = kUsageStatus;
      }
    } catch (const FatalExit& fatal) {
      explainFatal(*s, fatal.message, series ? &*series : nullptr);
      cutBackDocument(*s);
      s.reset();  // closes every file, so that a series can remove its own
      status = 1;
    } catch (const std::bad_alloc&) {
      cutBackDocument(*s);
      s.reset();  // gives back what the run held, so the report can be made
      if (inCodePage) inCodePage->console().flush();
      os.writeError(std::string(msg::kFatalHeading).append(msg::kOutOfMemory));
      status = 1;
    }
    if (status == 1 && series) series->abandon(platform);
  }
  os.console().flush();
  return status;
}

}  // namespace vantorell
