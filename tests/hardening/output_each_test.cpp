// --output-each on a disk that fills up: no letter named, no temporary file left.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "memory_run.h"

namespace vantorell::hardening {
namespace {

// The files of a series that ended with status 0, by name.
std::map<std::string, std::string> lettersOf(const MemoryRun& run) {
  std::map<std::string, std::string> letters;
  for (const auto& [name, text] : run.os->files) {
    if (name.starts_with("l")) letters[name] = text;
  }
  return letters;
}

// Wherever the disk fills up, the series ends with a Fatal report that names
// the letter by its own name, leaves no temporary file and gives no letter
// its name; with room enough, every letter has its own.
TEST(OutputEach, AFullDiskLeavesNoLetterAndNoTemporaryFile) {
  MemoryRunSetup setup;
  setup.templateText = "#input NAME,,name\nDear NAME,\n" + std::string(300, '.') + "\n";
  setup.standardInput = "Ann\nBob\nCid";
  setup.options = {"--quiet", "-M", "--output-each=l{n}-{NAME}.txt"};
  setup.outputName.clear();
  setup.diskSpace = 1 << 30;
  MemoryRun whole = runInMemory(setup);
  ASSERT_EQ(whole.status, 0) << whole.errors();
  const std::map<std::string, std::string> letters = lettersOf(whole);
  ASSERT_EQ(letters.size(), 3u);
  EXPECT_EQ(letters.at("l2-Bob.txt"), "Dear Bob,\n" + std::string(300, '.') + "\n");
  const long long needed = (1 << 30) - whole.os->diskSpace;
  for (long long space = 0; space < needed; space += 41) {
    setup.diskSpace = space;
    MemoryRun run = runInMemory(setup);
    EXPECT_EQ(run.status, 1) << space;
    // A letter that cannot be written is named as the user knows it.
    EXPECT_EQ(run.errors().find(".vantorell-"), std::string::npos) << run.errors();
    for (const auto& [name, text] : run.os->files) {
      EXPECT_TRUE(name == "in.txt" || name == "TEMP.FIL") << name << " with a disk of " << space;
    }
  }
}

}  // namespace
}  // namespace vantorell::hardening
