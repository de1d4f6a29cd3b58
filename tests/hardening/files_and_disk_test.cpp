// Output that cannot be written never passes for a finished document, and
// text of any size and any bytes goes through the passes unharmed.
#include <gtest/gtest.h>

#include <string>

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
  const Case cases[] = {
      {0, 1, "Fatal Error:-\nCannot write work file "},
      {5, 1, "Fatal Error:-\nCannot write work file "},
      {10, 1, "Fatal Error:-\nCannot write work file "},
      {11, 1, "Fatal Error:-\nCannot write output file "},
      {21, 1, "Fatal Error:-\nCannot write output file "},
      {22, 0, ""},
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
    }
  }
}

TEST(FullDisk, FailsInTheMiddleOfALongDocument) {
  std::string text;
  for (int i = 0; i < 200000; ++i) text += "a line of text\n";  // 3 MB
  MemoryRunSetup setup;
  setup.templateText = text;
  setup.diskSpace = static_cast<long long>(text.size()) * 3 / 2;
  MemoryRun run = runInMemory(setup);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.errors(), "Fatal Error:-\nCannot write output file ");
  EXPECT_EQ(run.output(), text.substr(0, text.size() / 2)) << "what fitted stays written";
}

TEST(UnwritableFiles, CannotBeOpened) {
  for (const std::string name : {"out.txt", "TEMP.FIL"}) {
    MemoryRunSetup setup;
    setup.templateText = "text\n";
    setup.unwritable = {name};
    MemoryRun run = runInMemory(setup);
    EXPECT_EQ(run.status, 1) << name;
    EXPECT_EQ(run.errors(), "Fatal Error:-\nCannot open output file ") << name;
  }
}

TEST(Devices, ReachOnlyThePlatformsDevices) {
  struct Case {
    std::string outputName;
    std::string MemoryPlatform::*device;  // null: a file of that name
  };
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
      EXPECT_EQ(run.os->files.count(c.outputName), 0u) << c.outputName;
    } else {
      EXPECT_EQ(run.os->files[c.outputName], setup.templateText) << c.outputName;
    }
  }
}

// Every byte but the line end and Ctrl-Z (which ends a text file) is text.
std::string everyByteLine() {
  std::string line;
  for (int c = 0; c < 256; ++c) {
    if (c != '\n' && c != 0x1a) line.push_back(static_cast<char>(c));
  }
  return line + "\n";
}

TEST(HostileText, EveryByteValueIsCopiedUnchanged) {
  const std::string line = everyByteLine();
  const std::string text = line + "plain\n" + line + line.substr(0, 200);
  MemoryRun run = runInMemory(text);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output(), text);
  EXPECT_EQ(run.errors(), "");
}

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
  text.reserve(8 << 20);
  for (int i = 0; i < 1000000; ++i) text += "line ", text += std::to_string(i % 10), text += '\n';
  MemoryRun run = runInMemory(text);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output(), text);
}

}  // namespace
}  // namespace vantorell::hardening
