// Runs the whole program in memory on fuzzed bytes: a template, answers on
// standard input and any further files for #include, so every file, device
// and console the run touches is the memory platform's.
//
// Sections (see fuzz_input.h): the template "in.txt"; standard input (also
// what the serial port gives); then one file per section, its name up to
// the first line end and its bytes after it.
// Flag bits: 0-1 the output (out.txt, CON:, PRN:, AUX:); 2 the repeat
// option -M; 3 the output cannot be written; 4 the work file cannot be
// written; 5 a disk of 4 KiB instead of 8 MiB.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "driver/memory_platform.h"
#include "driver/run_control.h"
#include "fuzz_input.h"

namespace {

using vantorell::ByteSink;
using vantorell::MemoryPlatform;

constexpr long long kDiskSpace = 8 << 20;  // bounds the document a short input can ask for
constexpr long long kSmallDisk = 4 << 10;
constexpr std::string_view kOutputNames[] = {"out.txt", "CON:", "PRN:", "AUX:"};

void require(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "broken guarantee: %s\n", what);
  std::abort();
}

bool endsWith(const std::string& text, std::string_view tail) {
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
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

 private:
  std::unique_ptr<ByteSink> inner_;
  bool* refused_;
};

class FuzzPlatform : public MemoryPlatform {
 public:
  using MemoryPlatform::MemoryPlatform;
  bool workFileRefused = false;

  std::unique_ptr<ByteSink> openFileForWriting(const std::string& name, bool append) override {
    auto sink = MemoryPlatform::openFileForWriting(name, append);
    if (!sink) return sink;
    return std::make_unique<RecordingSink>(std::move(sink), append ? nullptr : &workFileRefused);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vantorell::fuzz::FuzzInput input = vantorell::fuzz::splitInput(data, size);
  if (input.sections.empty()) return 0;
  std::string standardInput;
  if (input.sections.size() > 1) standardInput.assign(input.sections[1]);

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
  int status = vantorell::runProgram(os, arguments);

  require(status == 0 || status == 1, "the exit status is 0 or 1");
  if (status == 1)
    require(os.errorText.find("Fatal Error:-\n") != std::string::npos,
            "status 1 comes with a Fatal report");
  if (outputUnwritable)
    require(status == 1, "an output that cannot be opened ends the run with status 1");
  if (os.workFileRefused) {
    // Out of memory unwinds the run and may meet the full disk on the way.
    require(status == 1 && (endsWith(os.errorText, "Cannot write work file ") ||
                            endsWith(os.errorText, "Out of memory")),
            "a full disk while the work file is written ends with its Fatal report");
  }
  if (status == 0 && outputName == "out.txt")
    require(os.files.count("out.txt") == 1, "a finished run leaves its output");
  return 0;
}
