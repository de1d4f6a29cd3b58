// The system platform empties a rewound file only when its new text is first
// written, or when anything else is read or written before that; these
// tests look at the file from outside after each step.
#include "core/platform.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

namespace vantorell {
namespace {

class SystemPlatformFiles : public ::testing::Test {
 protected:
  // A new folder in the system's temporary one (on Linux and on Windows).
  void SetUp() override {
    auto folder = std::filesystem::temp_directory_path() /
                  ("vantorell-platform-" + std::to_string(std::random_device()()));
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    dir_ = folder.string();
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string path(const char* name) const { return dir_ + "/" + name; }

  // Reads with a plain ifstream, not through os_, because a read through the platform would itself
  // empty a rewound file and hide whether the step under test had done so.
  std::string contents(const char* name) const {
    std::ifstream in(path(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // A failed ASSERT leaves only this helper; the calling test carries on.
  static void write(ByteSink& sink, const std::string& text) {
    ASSERT_TRUE(sink.write(text.data(), text.size()));
  }

  std::unique_ptr<Platform> os_ = makeSystemPlatform();
  std::string dir_;
};

TEST_F(SystemPlatformFiles, ShorterTextAfterRewindLeavesNothingOfTheOld) {
  auto sink = os_->openFileForWriting(path("work"), false);
  write(*sink, "a long first document\n");
  ASSERT_TRUE(sink->rewind());
  // Shorter than the old text on purpose: without the emptying, " first document" would still
  // follow these six bytes.
  write(*sink, "short\n");
  EXPECT_EQ(contents("work"), "short\n");
  // Goes on after the first write, which shows that a rewind empties the file once and not at each
  // write.
  write(*sink, "and more\n");
  EXPECT_EQ(contents("work"), "short\nand more\n");
  ASSERT_TRUE(sink->rewind());
  write(*sink, "a longer text than the one before\n");
  EXPECT_EQ(contents("work"), "a longer text than the one before\n");
}

TEST_F(SystemPlatformFiles, RewoundFileReadsEmptyBeforeItsFirstWrite) {
  auto sink = os_->openFileForWriting(path("work"), false);
  write(*sink, "old text\n");
  ASSERT_TRUE(sink->rewind());
  auto source = os_->openFileForReading(path("work"));
  ASSERT_NE(source, nullptr);
  char buffer[16];
  EXPECT_EQ(source->read(buffer, sizeof buffer), 0u);
  EXPECT_EQ(contents("work"), "");
}

TEST_F(SystemPlatformFiles, OtherWritesSeeTheRewoundFileEmpty) {
  auto sink = os_->openFileForWriting(path("work"), false);
  write(*sink, "old text\n");
  auto appender = os_->openFileForWriting(path("work"), true);
  ASSERT_TRUE(sink->rewind());
  write(*appender, "appended\n");
  EXPECT_EQ(contents("work"), "appended\n");
  // The append has already used up the pending emptying, so these four bytes replace "appe" and
  // leave "nded".
  write(*sink, "new\n");  // written at the start, as after an emptying at once
  EXPECT_EQ(contents("work"), "new\nnded\n");
}

TEST_F(SystemPlatformFiles, RewoundFileClosedUnwrittenIsEmpty) {
  auto sink = os_->openFileForWriting(path("work"), false);
  write(*sink, "old text\n");
  ASSERT_TRUE(sink->rewind());
  EXPECT_TRUE(sink->finish());
  EXPECT_EQ(contents("work"), "");
}

TEST_F(SystemPlatformFiles, AnyReadEmptiesARewoundFile) {
  {
    // The inner block closes the stream, so the "x" is in the file before it is read below.
    std::ofstream other(path("other"));
    other << "x";
  }
  auto sink = os_->openFileForWriting(path("work"), false);
  write(*sink, "old text\n");
  ASSERT_TRUE(sink->rewind());
  auto source = os_->openFileForReading(path("other"));
  ASSERT_NE(source, nullptr);
  char buffer[4];
  EXPECT_EQ(source->read(buffer, sizeof buffer), 1u);
  EXPECT_EQ(contents("work"), "");
}

// Two runs appending to one output: each write lands at the end of the file
// as it then is, whatever the other wrote since.
TEST_F(SystemPlatformFiles, AppendedWritesGoToTheEndOfTheFile) {
  {
    std::ofstream earlier(path("work"), std::ios::binary);
    earlier << "earlier\n";
  }
  auto first = os_->openFileForWriting(path("work"), true);
  auto second = os_->openFileForWriting(path("work"), true);
  write(*first, "one\n");
  write(*second, "two\n");
  write(*first, "three\n");
  EXPECT_EQ(contents("work"), "earlier\none\ntwo\nthree\n");
}

}  // namespace
}  // namespace vantorell
