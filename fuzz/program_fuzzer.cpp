// Runs the whole program in memory on fuzzed bytes: a template, answers on
// standard input and any further files for #include, so every file, device
// and console the run touches is the memory platform's.
//
// Sections (see fuzz_input.h): the template "in.txt"; standard input (also
// what the serial port gives); then one file per section, its name up to
// the first line end and its bytes after it. A section named "--" is no
// file but holds option bytes for the long options (the first such section
// counts; older inputs hold none, so they run as they always did).
// Flag bits: 0-1 the output (out.txt, CON:, PRN:, AUX:); 2 the repeat
// option -M; 3 the output cannot be written; 4 the work file cannot be
// written; 5 a disk of 4 KiB instead of 1 MiB; 6-7 unused.
// Option byte 0: bits 0-1 the answers file (none, --answers=answers.csv,
// --answers=-, or --answers answers.csv as two arguments), the standard
// input section being its text; 2 --answers-separator=;; 3 --quiet;
// 4 --strict; 5 --seed=N; 6 --safe; 7 --codepage=437.
// Option byte 1: bit 0 the template is t/in.txt, in a folder of its own;
// 1 standard input is a terminal; 2 --check; 3 --no-warnings;
// 4 --brief-reports; 5 --decimal-comma; 6 --records=2-3,5- (with an answers
// file only); 7 --output-each=each-{n:2}.txt in place of the output.
//
// A few bytes can rightly ask for much work: lines that macros expand to
// the bound on a line, over and over through #include and #repeat, reports
// that each show their line, a series of documents under -M or --answers.
// So that each input stays quick without changing what the program does,
// the run's limits are lowered (the same code meets them, only sooner), the
// disk is small, at most kMaxAnswers answers (or CSV rows) are given, and
// only the start of the console and report texts is kept.
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/csv.h"
#include "core/files.h"
#include "core/memory_platform.h"
#include "core/messages.h"
#include "driver/run_control.h"
#include "fuzz_input.h"
#include "session.h"

namespace {

using vantorell::ByteSink;
using vantorell::ByteSource;
using vantorell::MemoryPlatform;

constexpr long long kDiskSpace = 1 << 20;
constexpr long long kSmallDisk = 4 << 10;
constexpr size_t kMaxAnswers = 8;
constexpr size_t kKeptText = 1 << 16;
constexpr vantorell::Limits kFuzzLimits{
    .expandedLine = 2 << 10, .producingDirectives = 500, .producedText = 64 << 10};
constexpr std::string_view kOutputNames[] = {"out.txt", "CON:", "PRN:", "AUX:"};
constexpr std::string_view kOptionsSection = "--";
constexpr std::string_view kAnswersFile = "answers.csv";
constexpr std::string_view kFolderTemplate = "t/in.txt";

void require(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "broken guarantee: %s\n", what);
  std::abort();
}

// Tells the platform of every write that the full disk refuses, saying
// whether the file was opened for writing from its start: only pass 1 opens
// a file so, and only for the work file.
class RecordingSink : public ByteSink {
 public:
  RecordingSink(std::unique_ptr<ByteSink> inner, std::function<void()> refused)
      : inner_(std::move(inner)), refused_(std::move(refused)) {}
  bool write(const char* data, size_t n) override {
    bool ok = inner_->write(data, n);
    if (!ok) refused_();
    return ok;
  }
  bool finish() override { return inner_->finish(); }
  bool rewind() override { return inner_->rewind(); }
  bool sync() override { return inner_->sync(); }
  bool markEnd() override { return inner_->markEnd(); }
  void cutBack() override { inner_->cutBack(); }

 private:
  std::unique_ptr<ByteSink> inner_;
  std::function<void()> refused_;
};

// Keeps the first bytes written to it and drops the rest.
class KeptStartSink : public ByteSink {
 public:
  explicit KeptStartSink(std::string& kept) : kept_(kept) {}
  bool write(const char* data, size_t n) override {
    if (kept_.size() < kKeptText) kept_.append(data, std::min(n, kKeptText - kept_.size()));
    return true;
  }

 private:
  std::string& kept_;
};

class FuzzPlatform : public MemoryPlatform {
 public:
  explicit FuzzPlatform(std::string standardInput)
      : MemoryPlatform(std::move(standardInput)),
        console_(std::make_unique<KeptStartSink>(consoleKept_)) {}
  vantorell::TextWriter& console() override { return console_; }
  const std::string& consoleKept() const { return consoleKept_; }
  bool workFileRefused = false;  // before any Fatal report
  bool writeRefused = false;     // on any file
  bool fatalReported = false;
  bool reportShown = false;   // a categorised report, which always shows its line
  bool warningShown = false;  // a warning's line
  bool summaryShown = false;  // the count of the reports and warnings at the end
  bool blockShown = false;    // a report shown with its heading, message and line
  std::string lastReport;     // the last report in full
  // The console as it stood when the first file was opened for reading, or
  // at the end when none was: nothing but the banner can have been written.
  std::optional<std::string> consoleAtFirstRead;
  std::vector<std::string> namesRead;
  std::set<std::string> namesWritten;
  bool printerOpened = false;
  bool serialRead = false;
  bool serialWritten = false;

  void writeError(std::string_view text) override {
    if (text.starts_with("Fatal Error:-\n")) fatalReported = true;
    if (text.find("\non line:-\n") != std::string_view::npos) blockShown = reportShown = true;
    if (text.starts_with("vantorell: ")) {
      if (text.find(": warning: ") != std::string_view::npos) warningShown = true;
      // The brief form of a categorised report is its line alone.
      for (std::string_view category : {": Syntax: ", ": Function: ", ": Symbol: ",
                                        ": Table Full: ", ": Maths: ", ": Macro: "}) {
        if (text.find(category) != std::string_view::npos) reportShown = true;
      }
      const size_t digits = text.find_first_not_of("0123456789", 11);
      if (digits > 11 && digits != std::string_view::npos &&
          (text.substr(digits).starts_with(" report") ||
           text.substr(digits).starts_with(" warning"))) {
        summaryShown = true;
      }
    }
    if (!text.starts_with("\nvantorell: ")) lastReport.assign(text);  // not the line after it
    console().flush();
    if (errorText.size() < kKeptText)
      errorText.append(text.substr(0, kKeptText - errorText.size()));
  }

  // Notes the console as it stands, unless a file has been read before.
  void noteConsoleBeforeReading() {
    if (consoleAtFirstRead) return;
    console_.flush();
    consoleAtFirstRead = consoleKept_;
  }

  std::unique_ptr<ByteSource> openFileForReading(const std::string& name) override {
    noteConsoleBeforeReading();
    namesRead.push_back(name);
    return MemoryPlatform::openFileForReading(name);
  }
  std::unique_ptr<ByteSink> openFileForWriting(const std::string& name, bool append) override {
    namesWritten.insert(name);
    auto sink = MemoryPlatform::openFileForWriting(name, append);
    if (!sink) return sink;
    // A Fatal report ends the run, which may meet the full disk on the way.
    return std::make_unique<RecordingSink>(std::move(sink), [this, append] {
      writeRefused = true;
      if (!append && !fatalReported) workFileRefused = true;
    });
  }
  std::unique_ptr<ByteSink> openPrinter(bool quiet) override {
    printerOpened = true;
    return MemoryPlatform::openPrinter(quiet);
  }
  std::unique_ptr<ByteSource> openSerialForReading() override {
    serialRead = true;
    return MemoryPlatform::openSerialForReading();
  }
  std::unique_ptr<ByteSink> openSerialForWriting() override {
    serialWritten = true;
    return MemoryPlatform::openSerialForWriting();
  }

 private:
  std::string consoleKept_;
  vantorell::TextWriter console_;
};

// The long options that an input's "--" section picks.
struct LongOptions {
  enum class Answers { None, File, StandardInput, FileAsNextArgument } answers = Answers::None;
  bool semicolons = false;
  bool quiet = false;
  bool strict = false;
  bool seed = false;
  bool safe = false;
  bool codepage = false;
  bool templateInFolder = false;
  bool terminalInput = false;
  bool check = false;
  bool noWarnings = false;
  bool briefReports = false;
  bool decimalComma = false;
  bool records = false;
  bool outputEach = false;

  explicit LongOptions(std::string_view bytes) {
    const uint8_t first = bytes.size() > 0 ? static_cast<uint8_t>(bytes[0]) : 0;
    const uint8_t second = bytes.size() > 1 ? static_cast<uint8_t>(bytes[1]) : 0;
    answers = static_cast<Answers>(first & 3);
    semicolons = (first & 4) != 0;
    quiet = (first & 8) != 0;
    strict = (first & 16) != 0;
    seed = (first & 32) != 0;
    safe = (first & 64) != 0;
    codepage = (first & 128) != 0;
    templateInFolder = (second & 1) != 0;
    terminalInput = (second & 2) != 0;
    check = (second & 4) != 0;
    noWarnings = (second & 8) != 0;
    briefReports = (second & 16) != 0;
    decimalComma = (second & 32) != 0;
    records = (second & 64) != 0 && answers != Answers::None;
    outputEach = (second & 128) != 0;
  }

  void addTo(std::vector<std::string>& arguments) const {
    if (answers == Answers::File) arguments.emplace_back("--answers=" + std::string(kAnswersFile));
    if (answers == Answers::StandardInput) arguments.emplace_back("--answers=-");
    if (answers == Answers::FileAsNextArgument) {
      arguments.emplace_back("--answers");
      arguments.emplace_back(kAnswersFile);
    }
    if (semicolons) arguments.emplace_back("--answers-separator=;");
    if (quiet) arguments.emplace_back("--quiet");
    if (strict) arguments.emplace_back("--strict");
    if (seed) arguments.emplace_back("--seed=4711");
    if (safe) arguments.emplace_back("--safe");
    if (codepage) arguments.emplace_back("--codepage=437");
    if (check) arguments.emplace_back("--check");
    if (noWarnings) arguments.emplace_back("--no-warnings");
    if (briefReports) arguments.emplace_back("--brief-reports");
    if (decimalComma) arguments.emplace_back("--decimal-comma");
    if (records) arguments.emplace_back("--records=2-3,5-");
    if (outputEach) arguments.emplace_back("--output-each=each-{n:2}.txt");
  }
};

// The text up to and including its count-th line end (all of it when it
// holds fewer).
std::string_view firstLines(std::string_view text, size_t count) {
  size_t end = 0;
  for (size_t line = 0; line < count; ++line) {
    end = text.find('\n', end);
    if (end == std::string_view::npos) return text;
    ++end;
  }
  return text.substr(0, end);
}

// Whether text is well-formed UTF-8: no stray continuation byte, no
// overlong form, no surrogate, nothing past U+10FFFF.
bool isUtf8(std::string_view text) {
  for (size_t at = 0; at < text.size();) {
    const auto lead = static_cast<uint8_t>(text[at]);
    size_t length = lead < 0x80   ? 1
                    : lead < 0xC2 ? 0
                    : lead < 0xE0 ? 2
                    : lead < 0xF0 ? 3
                    : lead < 0xF5 ? 4
                                  : 0;
    if (length == 0 || at + length > text.size()) return false;
    uint32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) {
      const auto next = static_cast<uint8_t>(text[at + i]);
      if ((next & 0xC0) != 0x80) return false;
      code = code << 6 | (next & 0x3F);
    }
    constexpr uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < kSmallest[length] || (code >= 0xD800 && code < 0xE000) || code > 0x10FFFF)
      return false;
    at += length;
  }
  return true;
}

// What the answers file holds, as the program's CSV reader reads it.
struct ExpectedAnswers {
  bool malformed = false;  // a quote is never closed
  bool dataRows = false;   // a header and at least one row
  size_t records = 0;      // the data rows
};

ExpectedAnswers readAnswers(std::string_view text, char separator) {
  vantorell::InputFile input = vantorell::openTextInput(text);
  vantorell::CsvTable table;
  ExpectedAnswers expected;
  expected.malformed = vantorell::readCsv(input.reader(), separator, table).has_value();
  expected.dataRows = table.size() > 1;
  expected.records = table.size() > 1 ? table.size() - 1 : 0;
  return expected;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vantorell::fuzz::FuzzInput input = vantorell::fuzz::splitInput(data, size);
  if (input.sections.empty()) return 0;
  std::string_view optionBytes;
  bool optionsGiven = false;
  for (size_t i = 2; i < input.sections.size() && !optionsGiven; ++i) {
    std::string_view section = input.sections[i];
    if (section.substr(0, section.find('\n')) != kOptionsSection) continue;
    optionBytes = section.substr(std::min(kOptionsSection.size() + 1, section.size()));
    optionsGiven = true;
  }
  const LongOptions options(optionBytes);
  const bool answersGiven = options.answers != LongOptions::Answers::None;
  const bool answersFromFile =
      answersGiven && options.answers != LongOptions::Answers::StandardInput;

  // Answers on standard input, or the CSV text: a header and kMaxAnswers rows
  // at most, since a row takes no more than a line.
  std::string_view sectionText = input.sections.size() > 1 ? input.sections[1] : "";
  sectionText = firstLines(sectionText, answersGiven ? kMaxAnswers + 1 : kMaxAnswers);
  const std::string standardInput(answersFromFile ? "" : sectionText);

  const std::string templateName(options.templateInFolder ? kFolderTemplate : "in.txt");
  std::map<std::string, std::string> givenFiles;
  bool optionsSkipped = false;
  for (size_t i = 2; i < input.sections.size(); ++i) {
    std::string_view section = input.sections[i];
    size_t end = section.find('\n');
    if (end == std::string_view::npos) end = section.size();
    std::string name(section.substr(0, end));
    if (optionsGiven && !optionsSkipped && name == kOptionsSection) {
      optionsSkipped = true;
      continue;
    }
    if (name.empty() || name == templateName) continue;
    givenFiles[name].assign(section.substr(std::min(end + 1, section.size())));
  }
  givenFiles[templateName].assign(input.sections[0]);
  if (answersFromFile) givenFiles[std::string(kAnswersFile)].assign(sectionText);

  const std::string_view outputName = kOutputNames[input.flags & 3];
  const bool toFile = outputName == "out.txt" && !options.outputEach;
  const bool repeat = (input.flags & 4) != 0;
  const bool outputUnwritable = (input.flags & 8) != 0 && toFile;
  std::vector<std::string> arguments;
  if (repeat) arguments.push_back("-M");
  options.addTo(arguments);
  arguments.push_back(templateName);
  if (!options.outputEach) arguments.emplace_back(outputName);

  auto run = [&](FuzzPlatform& os) {
    os.serialIn = sectionText;
    os.terminalInput = options.terminalInput;
    os.files = givenFiles;
    if (outputUnwritable) os.unwritable.insert("out.txt");
    if ((input.flags & 16) != 0) os.unwritable.insert("TEMP.FIL");
    os.diskSpace = (input.flags & 32) != 0 ? kSmallDisk : kDiskSpace;
    return vantorell::runProgram(os, arguments, kFuzzLimits);
  };
  FuzzPlatform os(standardInput);
  const int status = run(os);

  // An answers file that is malformed or holds no data row makes no document.
  ExpectedAnswers expected;
  if (answersGiven) expected = readAnswers(sectionText, options.semicolons ? ';' : ',');
  // --records=2-3,5- chooses no record of a file with fewer than two.
  const bool noneChosen = options.records && !expected.malformed && expected.records < 2;
  const bool documentsDue =
      !answersGiven || (!expected.malformed && expected.dataRows && !noneChosen);

  if (noneChosen) {
    require(status == 2 && !os.fatalReported, "--records choosing no record ends with status 2");
  } else if (options.strict || options.check) {
    // A Fatal report ends the run with status 1, whatever was shown before it;
    // the summary counts every report and warning, also those kept back.
    require(status == (os.fatalReported  ? 1
                       : os.summaryShown ? 2
                                         : 0),
            "under --strict and --check the status is 1 after a Fatal report, else 2 exactly "
            "when a report or warning was counted");
    require(os.fatalReported || os.summaryShown || !(os.reportShown || os.warningShown),
            "a report or warning shown is counted in the summary");
  } else {
    require(status == 0 || status == 1, "the exit status is 0 or 1");
  }
  if (status == 1) require(os.fatalReported, "status 1 comes with a Fatal report");
  // --check opens no output.
  if (outputUnwritable && documentsDue && !options.check)
    require(status == 1, "an output that cannot be opened ends the run with status 1");
  if (os.workFileRefused) {
    // Out of memory unwinds the run and may meet the full disk on the way.
    require(status == 1 && (os.lastReport == "Fatal Error:-\nCannot write work file " ||
                            os.lastReport == "Fatal Error:-\nOut of memory"),
            "a full disk while the work file is written ends with its Fatal report");
  }
  if (expected.malformed) {
    require(
        status == 1 && os.lastReport.starts_with(
                           std::string("Fatal Error:-\n").append(vantorell::msg::kUnclosedQuote)),
        "an answers file with an unclosed quote ends the run with its Fatal report");
  } else if (!documentsDue && !noneChosen) {
    require(status == 0, "an answers file without data rows ends the run with status 0");
  }
  if (!documentsDue) {
    auto given = givenFiles.find("out.txt");
    auto left = os.files.find("out.txt");
    const bool outputAsGiven = given == givenFiles.end()
                                   ? left == os.files.end()
                                   : left != os.files.end() && left->second == given->second;
    require(outputAsGiven && !os.printerOpened && !os.serialWritten,
            "an answers file without data rows, or a malformed one, makes no document");
  }
  if (status != 1 && toFile && documentsDue && !options.check)
    require(os.files.count("out.txt") == 1, "a finished run leaves its output");
  if (options.outputEach) {
    // A template that spells a temporary folder's name may write there itself,
    // through its message device; such a file is its own, not the series'.
    const bool templateNamesTemporary =
        input.sections[0].find(".vantorell-") != std::string_view::npos;
    for (const auto& [name, text] : os.files) {
      require(
          !name.starts_with(".vantorell-") || givenFiles.count(name) != 0 || templateNamesTemporary,
          "a series of files leaves no temporary file, finished or ended by a Fatal report");
      require(!os.fatalReported || !name.starts_with("each-") || givenFiles.count(name) != 0,
              "a series ended by a Fatal report gives no file its name");
    }
    if (!os.fatalReported && documentsDue && !options.check)
      require(os.files.count("each-01.txt") == 1, "a finished series leaves its first file");
  }

  os.noteConsoleBeforeReading();  // for a run that ended before any document
  if (options.quiet) {
    require(os.consoleAtFirstRead->empty(), "under --quiet the console shows no banner");
  } else if (options.codepage) {
    // The code page's console may still hold part of the banner.
    require(vantorell::msg::kBanner.starts_with(*os.consoleAtFirstRead),
            "the banner comes first on the console");
  } else {
    require(*os.consoleAtFirstRead == vantorell::msg::kBanner,
            "the banner comes first on the console");
  }

  if (options.safe) {
    // The program's own files are opened by the names it was given; what
    // the template includes, by the name resolved inside its folder.
    const std::string folder = options.templateInFolder ? "/t/" : "/";
    for (const std::string& name : os.namesRead) {
      require(name == templateName || name == "TEMP.FIL" ||
                  (answersFromFile && name == kAnswersFile) || name.starts_with(folder),
              "under --safe the template reads only files inside its folder");
    }
    require(!os.serialRead, "under --safe the template does not read the serial port");
    for (const std::string& name : os.namesWritten) {
      require(name == "TEMP.FIL" || (toFile && name == outputName) ||
                  (options.outputEach && name.starts_with(".vantorell-")),
              "under --safe no file but the output and the work file is written");
    }
    require(!os.printerOpened || outputName == "PRN:",
            "under --safe only the output may go to the printer");
    require(!os.serialWritten || outputName == "AUX:",
            "under --safe only the output may go to the serial port");
  }
  if (options.check) {
    require(os.namesWritten.empty() && !os.printerOpened && !os.serialWritten,
            "under --check no file or device is written");
  }
  if (options.noWarnings) require(!os.warningShown, "under --no-warnings no warning is shown");
  if (options.briefReports) require(!os.blockShown, "under --brief-reports no report block");
  if (options.seed) {
    FuzzPlatform again(standardInput);
    require(run(again) == status && again.files == os.files &&
                again.consoleKept() == os.consoleKept() && again.errorText == os.errorText &&
                again.printed == os.printed && again.serialOut == os.serialOut,
            "under --seed a second run does just what the first did");
  }

  if (options.codepage) {
    // What the code page's text becomes in files and on devices is UTF-8;
    // only the work file holds the code page's bytes. A file that the full
    // disk cut may end inside a character, and the kept console and
    // reports, if cut, too.
    for (const std::string& name : os.namesWritten) {
      if (name == "TEMP.FIL" || os.writeRefused || os.files.count(name) == 0) continue;
      std::string_view written = os.files[name];
      auto given = givenFiles.find(name);
      if (given != givenFiles.end() && written.starts_with(given->second))
        written.remove_prefix(given->second.size());
      require(isUtf8(written), "under --codepage the files written hold UTF-8");
    }
    require(isUtf8(os.printed) && isUtf8(os.serialOut),
            "under --codepage the devices receive UTF-8");
    require(os.consoleKept().size() == kKeptText || isUtf8(os.consoleKept()),
            "under --codepage the console receives UTF-8");
    require(os.errorText.size() == kKeptText || isUtf8(os.errorText),
            "under --codepage the reports are UTF-8");
  }
  return 0;
}
