// Output that cannot be written never passes for a finished document, and
// text of any size and any bytes goes through the passes unharmed.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "memory_run.h"

namespace vantorell::hardening {
namespace {

TEST(FullDisk, EndsWithAFatalReportNamingTheFileThatFailed) {
  const std::string text = "alpha\nbeta\n";  // 11 bytes in the work file, then 11 in the output
  struct Case {
    long long diskSpace;
    int status;
    std::string errors;
  };
  const std::string workFileFull =
      "Fatal Error:-\nCannot write work file \n"
      "vantorell: cannot write work file 'TEMP.FIL': No space left on device\n";
  const std::string outputFull =
      "Fatal Error:-\nCannot write output file \n"
      "vantorell: cannot write output 'out.txt': No space left on device\n";
  // The work file keeps its 11 bytes while the output is written, so both count against the disk.
  // With 10 bytes the work file lacks one; with 11 it fits and nothing is left for the output;
  // with 21 the output lacks one byte; 22 holds both.
  const Case cases[] = {
      {0, 1, workFileFull}, {5, 1, workFileFull}, {10, 1, workFileFull},
      {11, 1, outputFull},  {21, 1, outputFull},  {22, 0, ""},
  };
  for (const Case& c : cases) {
    MemoryRunSetup setup;
    setup.templateText = text;
    setup.diskSpace = c.diskSpace;
    MemoryRun run = runInMemory(setup);
    EXPECT_EQ(run.status, c.status) << c.diskSpace;
    EXPECT_EQ(run.errors(), c.errors) << c.diskSpace;
    if (c.diskSpace < 11) {
      EXPECT_EQ(run.os->files.count("out.txt"), 0u) << "pass 2 never began";
    }
    if (c.status == 0) {
      EXPECT_EQ(run.output(), text);
    } else if (c.diskSpace >= 11) {
      EXPECT_EQ(run.output(), "") << "the half-written document is cut back";
    }
  }
}

TEST(FullDisk, FailsInTheMiddleOfALongDocument) {
  std::string text;
  for (int i = 0; i < 200000; ++i) text += "a line of text\n";  // 3 MB
  MemoryRunSetup setup;
  setup.templateText = text;
  // The work file takes 3,000,000 of the 4,500,000 bytes, which leaves room for half of the
  // output, so the failure comes in the middle of pass 2.
  setup.diskSpace = static_cast<long long>(text.size()) * 3 / 2;
  MemoryRun run = runInMemory(setup);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.errors(),
            "Fatal Error:-\nCannot write output file \n"
            "vantorell: cannot write output 'out.txt': No space left on device\n");
  EXPECT_EQ(run.output(), "") << "no half-written document stays";
}

// A series keeps the output's earlier text and the documents it finished,
// wherever the disk fills up.
// Also through a code page, where the document's bytes are encoded on their
// way to the file.
TEST(FullDisk, KeepsTheFinishedDocumentsOfASeries) {
  const std::vector<std::string> optionSets[] = {{"-M"}, {"-M", "--codepage=437"}};
  for (const std::vector<std::string>& options : optionSets) {
    SCOPED_TRACE(options.back());
    const std::string earlier = "earlier text\n";
    MemoryRunSetup setup;
    setup.templateText =
        "#input NAME,,name\nDear NAME, caf\u00e9 \u2500\u2500\n" + std::string(300, '.') + "\n";
    setup.standardInput = "Ann\nBob\nCid\n";
    setup.options = options;
    setup.files["out.txt"] = earlier;
    setup.diskSpace = 1 << 30;
    MemoryRun whole = runInMemory(setup);
    ASSERT_EQ(whole.status, 0);
    const long long needed = (1 << 30) - whole.os->diskSpace;
    std::vector<std::string> finished = {earlier};  // the output after each document
    // The first letter starts right after the earlier text, so the search begins one character
    // later and skips its "Dear ". Each hit is then the start of the next letter, and the text
    // before it is the output with one more document finished.
    for (size_t at = whole.output().find("Dear ", earlier.size() + 1); at != std::string::npos;
         at = whole.output().find("Dear ", at + 1)) {
      finished.push_back(whole.output().substr(0, at));
    }
    finished.push_back(whole.output());
    ASSERT_EQ(finished.size(), 5u);  // three letters and the one after the last answer
    std::vector<int> seen(finished.size());
    // Every disk here is smaller than the series needs, so each run must fail. The line of 300
    // dots makes a document far longer than the step of 37, so several sizes run out within each
    // one.
    for (long long space = 0; space < needed; space += 37) {
      setup.diskSpace = space;
      MemoryRun run = runInMemory(setup);
      EXPECT_EQ(run.status, 1) << space;
      auto kept = std::find(finished.begin(), finished.end(), run.output());
      // This must be an ASSERT: kept is used as an index into seen below, and end() would lie one
      // past its last element.
      ASSERT_NE(kept, finished.end()) << "a half-written document with a disk of " << space;
      ++seen[kept - finished.begin()];
    }
    // Each stopping point must have been met at least once, from no finished document up to three.
    // The last entry, the complete series, is left out because no disk in the loop has room for
    // it.
    for (size_t documents = 0; documents + 1 < seen.size(); ++documents) {
      EXPECT_GT(seen[documents], 0) << documents << " finished documents";
    }
  }
}

TEST(UnwritableFiles, CannotBeOpened) {
  // Both failures share the same "Cannot open output file" heading, so only the second line of the
  // report tells the output from the work file.
  const std::pair<std::string, std::string> cases[] = {
      {"out.txt", "cannot open output 'out.txt': Permission denied"},
      {"TEMP.FIL", "cannot create work file 'TEMP.FIL': Permission denied"},
  };
  for (const auto& [name, why] : cases) {
    MemoryRunSetup setup;
    setup.templateText = "text\n";
    setup.unwritable = {name};
    MemoryRun run = runInMemory(setup);
    EXPECT_EQ(run.status, 1) << name;
    EXPECT_EQ(run.errors(), "Fatal Error:-\nCannot open output file \nvantorell: " + why + "\n")
        << name;
  }
}

TEST(Devices, ReachOnlyThePlatformsDevices) {
  struct Case {
    std::string outputName;
    std::string MemoryPlatform::*device;  // null: a file of that name
  };
  // The colon may be missing and the name may be in lower case, but the mixed-case "Prn:" is an
  // ordinary file name.
  const Case cases[] = {
      {"PRN:", &MemoryPlatform::printed},
      {"lst:", &MemoryPlatform::printed},
      {"AUX:", &MemoryPlatform::serialOut},
      {"aux:", &MemoryPlatform::serialOut},
      {"Prn:", nullptr},
      {"PRN", &MemoryPlatform::printed},
  };
  for (const Case& c : cases) {
    MemoryRunSetup setup;
    setup.templateText = "to the device\n";
    setup.outputName = c.outputName;
    MemoryRun run = runInMemory(setup);
    EXPECT_EQ(run.status, 0) << c.outputName;
    if (c.device != nullptr) {
      EXPECT_EQ((*run.os).*c.device, setup.templateText) << c.outputName;
      // Text sent to a device must not leave a file of the device's name behind as well.
      EXPECT_EQ(run.os->files.count(c.outputName), 0u) << c.outputName;
    } else {
      EXPECT_EQ(run.os->files[c.outputName], setup.templateText) << c.outputName;
    }
  }
}

// Every byte but the line end and Ctrl-Z (which ends a text file) is text.
std::string everyByteLine() {
  std::string line;
  // The counter is an int because a char cannot reach 256, so the loop would not end.
  for (int c = 0; c < 256; ++c) {
    if (c != '\n' && c != 0x1a) line.push_back(static_cast<char>(c));
  }
  return line + "\n";
}

TEST(HostileText, EveryByteValueIsCopiedUnchanged) {
  const std::string line = everyByteLine();
  // The last piece stops after 200 of the 254 text bytes and has no line end, so the copy must not
  // add one either.
  const std::string text = line + "plain\n" + line + line.substr(0, 200);
  MemoryRun run = runInMemory(text);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output(), text);
  EXPECT_EQ(run.errors(), "");
}

// A line this long is read in many pieces, and a line end may follow only the last of them. The
// three texts try it with a final line end, without one, and between short lines.
TEST(HostileText, MegabyteLinesAreJoinedAgain) {
  const std::string longLine(1 << 20, 'x');
  for (const std::string& text :
       {longLine + "\n", longLine, "a\n" + longLine + "\nb\n" + longLine}) {
    MemoryRun run = runInMemory(text);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output(), text);
  }
}

TEST(HostileText, AMillionLines) {
  std::string text;
  // Each line is 7 bytes, so the 7,000,000 bytes fit the reserved 8 MiB without reallocation. The
  // changing digit makes neighbouring lines differ, so two swapped lines would show.
  text.reserve(8 << 20);
  for (int i = 0; i < 1000000; ++i) text += "line ", text += std::to_string(i % 10), text += '\n';
  MemoryRun run = runInMemory(text);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output(), text);
}

}  // namespace
}  // namespace vantorell::hardening
