// Runs the whole program in memory on fuzzed bytes: a template, answers on
// standard input and any further files for #include, so every file, device
// and console the run touches is the memory platform's.
//
// Sections (see fuzz_input.h): the template "in.txt"; standard input (also
// what the serial port gives); then one file per section, its name up to
// the first line end and its bytes after it.
// Flag bits: 0-1 the output (out.txt, CON:, PRN:, AUX:); 2 the repeat
// option -M; 3 the output cannot be written; 4 the work file cannot be
// written; 5 a disk of 4 KiB instead of 1 MiB.
//
// A few bytes can rightly ask for much work: lines that macros expand to
// the bound on a line, over and over through #include and #repeat, reports
// that each show their line, a series of documents under -M. So that each
// input stays quick without changing what the program does, the run's
// limits are lowered (the same code meets them, only sooner), the disk is
// small, at most kMaxAnswers answers are given, and only the start of the
// console and report texts is kept.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/memory_platform.h"
#include "driver/run_control.h"
#include "session.h"
#include "fuzz_input.h"

namespace {

using vantorell::ByteSink;
using vantorell::MemoryPlatform;

constexpr long long kDiskSpace = 1 << 20;
constexpr long long kSmallDisk = 4 << 10;
constexpr size_t kMaxAnswers = 8;
constexpr size_t kKeptText = 1 << 16;
constexpr vantorell::Limits kFuzzLimits{
    .expandedLine = 2 << 10, .producingDirectives = 500, .producedText = 64 << 10};
constexpr std::string_view kOutputNames[] = {"out.txt", "CON:", "PRN:", "AUX:"};

void require(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "broken guarantee: %s\n", what);
  std::abort();
}

// Notes every write that the full disk refuses on a file opened for writing
// from its start: only pass 1 opens a file so, and only for the work file.
class RecordingSink : public ByteSink {
 public:
  RecordingSink(std::unique_ptr<ByteSink> inner, bool* refused)
      : inner_(std::move(inner)), refused_(refused) {}
  bool write(const char* data, size_t n) override {
    bool ok = inner_->write(data, n);
    if (!ok && refused_ != nullptr) *refused_ = true;
    return ok;
  }
  bool finish() override { return inner_->finish(); }
  bool markEnd(size_t held) override { return inner_->markEnd(held); }
  void cutBack() override { inner_->cutBack(); }

 private:
  std::unique_ptr<ByteSink> inner_;
  bool* refused_;
};

// Keeps the first bytes written to it and drops the rest.
class KeptStartSink : public ByteSink {
 public:
  bool write(const char* data, size_t n) override {
    if (kept.size() < kKeptText) kept.append(data, std::min(n, kKeptText - kept.size()));
    return true;
  }
  std::string kept;
};

class FuzzPlatform : public MemoryPlatform {
 public:
  explicit FuzzPlatform(std::string standardInput)
      : MemoryPlatform(std::move(standardInput)), console_(std::make_unique<KeptStartSink>()) {}
  vantorell::TextWriter& console() override { return console_; }
  bool workFileRefused = false;
  bool fatalReported = false;
  std::string lastReport;  // the last report in full

  void writeError(std::string_view text) override {
    if (text.starts_with("Fatal Error:-\n")) fatalReported = true;
    if (!text.starts_with("\nvantorell: ")) lastReport.assign(text);  // not the line after it
    console().flush();
    if (errorText.size() < kKeptText)
      errorText.append(text.substr(0, kKeptText - errorText.size()));
  }

  std::unique_ptr<ByteSink> openFileForWriting(const std::string& name, bool append) override {
    auto sink = MemoryPlatform::openFileForWriting(name, append);
    if (!sink) return sink;
    return std::make_unique<RecordingSink>(std::move(sink), append ? nullptr : &workFileRefused);
  }

 private:
  vantorell::TextWriter console_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vantorell::fuzz::FuzzInput input = vantorell::fuzz::splitInput(data, size);
  if (input.sections.empty()) return 0;
  std::string standardInput;
  if (input.sections.size() > 1) standardInput.assign(input.sections[1]);
  size_t answersEnd = 0;
  for (size_t answers = 0; answers < kMaxAnswers; ++answers) {
    answersEnd = standardInput.find('\n', answersEnd);
    if (answersEnd == std::string::npos) break;
    ++answersEnd;
  }
  if (answersEnd != std::string::npos) standardInput.resize(answersEnd);

  FuzzPlatform os(standardInput);
  os.serialIn = standardInput;
  for (size_t i = 2; i < input.sections.size(); ++i) {
    std::string_view section = input.sections[i];
    size_t end = section.find('\n');
    if (end == std::string_view::npos) end = section.size();
    std::string name(section.substr(0, end));
    if (name.empty() || name == "in.txt") continue;
    os.files[name].assign(section.substr(std::min(end + 1, section.size())));
  }
  os.files["in.txt"].assign(input.sections[0]);

  const std::string_view outputName = kOutputNames[input.flags & 3];
  const bool repeat = (input.flags & 4) != 0;
  const bool outputUnwritable = (input.flags & 8) != 0 && outputName == "out.txt";
  if (outputUnwritable) os.unwritable.insert("out.txt");
  if ((input.flags & 16) != 0) os.unwritable.insert("TEMP.FIL");
  os.diskSpace = (input.flags & 32) != 0 ? kSmallDisk : kDiskSpace;

  std::vector<std::string> arguments;
  if (repeat) arguments.push_back("-M");
  arguments.push_back("in.txt");
  arguments.emplace_back(outputName);
  int status = vantorell::runProgram(os, arguments, kFuzzLimits);

  require(status == 0 || status == 1, "the exit status is 0 or 1");
  if (status == 1) require(os.fatalReported, "status 1 comes with a Fatal report");
  if (outputUnwritable)
    require(status == 1, "an output that cannot be opened ends the run with status 1");
  if (os.workFileRefused) {
    // Out of memory unwinds the run and may meet the full disk on the way.
    require(status == 1 && (os.lastReport == "Fatal Error:-\nCannot write work file " ||
                            os.lastReport == "Fatal Error:-\nOut of memory"),
            "a full disk while the work file is written ends with its Fatal report");
  }
  if (status == 0 && outputName == "out.txt")
    require(os.files.count("out.txt") == 1, "a finished run leaves its output");
  return 0;
}
