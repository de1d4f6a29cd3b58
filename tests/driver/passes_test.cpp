#include "driver/passes.h"

#include <gtest/gtest.h>

#include <string>

#include "core/memory_platform.h"
#include "driver/run_control.h"

namespace vantorell {
namespace {

constexpr std::string_view kBanner =
    "\n\n\n\nVantorell\n=========\n\nVersion 1.1\n\n MSDOS Version \n\n";

std::string stars(size_t n) {
  return std::string(n, '*') + "\n";
}

// Lines are read in pieces of at most 599 characters; each piece is a line of
// its own for the loop (one star each), and the pieces join again in the output.
TEST(LineLoop, LongLinesArePiecesOfAtMost599Characters) {
  struct Case {
    std::string text;
    size_t pieces;
  };
  const Case cases[] = {
      {std::string(598, 'a') + "\n", 1},
      {std::string(599, 'a') + "\n", 2},
      {std::string(1197, 'a') + "\n", 2},
      {std::string(1198, 'a') + "\n", 3},
      {std::string(600, 'a'), 2},  // no line end at the end of the text
      {"short\n" + std::string(700, 'b') + "\nx [[ 1\n" + std::string(650, 'c') + "\n", 6},
      {"# not a directive\n" + std::string(1000, '#') + "\n", 3},
      {std::string(598, 'a') + "[[ 1 ]]\n", 2},  // a "[[" cut by the end of a piece is text
  };
  for (const Case& c : cases) {
    MemoryPlatform os;
    os.files["in.txt"] = c.text;
    ASSERT_EQ(runProgram(os, {"in.txt", "out.txt"}), 0);
    EXPECT_EQ(os.consoleText(),
              std::string(kBanner) + stars(c.pieces) + stars(c.pieces) + stars(c.pieces));
    EXPECT_EQ(os.files["out.txt"], c.text);
    EXPECT_EQ(os.files["TEMP.FIL"], c.text);
  }
}

// Many lines cross the boundaries of the read buffer; an unclosed "[[" is text.
TEST(LineLoop, LargeTemplatesArriveWhole) {
  std::string text;
  size_t lines = 0;
  for (int i = 0; text.size() < 300000; ++i, ++lines) {
    text += std::string(static_cast<size_t>(i % 97), 'x') + (i % 5 == 0 ? "[[ 1" : "") + "\n";
  }
  MemoryPlatform os;
  os.files["in.txt"] = text;
  ASSERT_EQ(runProgram(os, {"in.txt", "out.txt"}), 0);
  EXPECT_EQ(os.files["out.txt"], text);
  EXPECT_EQ(os.consoleText(), std::string(kBanner) + stars(lines) + stars(lines) + stars(lines));
}

// A document sent to the console comes line by line, each after its star.
TEST(LineLoop, DocumentOnTheConsoleFollowsTheStarOfEachLine) {
  MemoryPlatform os;
  os.files["in.txt"] = "a\nb\nc";
  ASSERT_EQ(runProgram(os, {"in.txt", "CON:"}), 0);
  EXPECT_EQ(os.consoleText(), std::string(kBanner) + stars(3) + stars(3) + "*a\n*b\n*c\n");
}

// Pass 1 walks only the lines that may hold a T or C field: a P field on a
// line without those letters ends the stars in pass 2, on another in pass 1.
TEST(LineLoop, PassOneSeesAPFieldOnlyOnALineThatMayHoldAColumn) {
  struct Case {
    std::string text;
    std::string console;
  };
  const Case cases[] = {
      {"a\n[[P hi]]\nb\n", "***\n*\n hi"},
      {"a\n[[P cost]]\nb\n", "*\n cost"},
  };
  for (const Case& c : cases) {
    MemoryPlatform os;
    os.files["in.txt"] = c.text;
    ASSERT_EQ(runProgram(os, {"in.txt", "out.txt"}), 0);
    EXPECT_EQ(os.consoleText(), std::string(kBanner) + c.console) << c.text;
  }
}

TEST(LineLoop, FullDiskIsFatal) {
  MemoryPlatform os;
  os.files["in.txt"] = std::string(100000, 'x') + "\n";
  os.diskSpace = 150000;  // the work file fits, the output does not
  EXPECT_EQ(runProgram(os, {"in.txt", "out.txt"}), 1);
  EXPECT_EQ(os.errorText,
            "Fatal Error:-\nCannot write output file \n"
            "vantorell: cannot write output 'out.txt': No space left on device\n");
  EXPECT_EQ(os.files["out.txt"], "") << "the document is cut back";
}

TEST(LineLoop, UnwritableWorkFileIsFatal) {
  MemoryPlatform os;
  os.files["in.txt"] = "x\n";
  os.unwritable.insert("TEMP.FIL");
  EXPECT_EQ(runProgram(os, {"in.txt", "out.txt"}), 1);
  EXPECT_EQ(os.errorText,
            "Fatal Error:-\nCannot open output file \n"
            "vantorell: cannot create work file 'TEMP.FIL': Permission denied\n");
  EXPECT_EQ(os.files.count("out.txt"), 0u);
}

}  // namespace
}  // namespace vantorell

namespace vantorell {
namespace {

// Each document run of a series reads the template afresh when the run
// itself appends to it, and leaves the work file of the last run.
TEST(DocumentRuns, TemplateWrittenByTheRunIsReadAfresh) {
  MemoryPlatform os("a\nb");
  os.files["in.txt"] = "#input X,,q\nline X\n";
  ASSERT_EQ(runProgram(os, {"-M", "in.txt", "in.txt"}), 0);
  EXPECT_EQ(os.files["in.txt"], "#input X,,q\nline X\nline a\nline b\nline a\n");
  EXPECT_EQ(os.files["TEMP.FIL"], "[[de ]]\nline b\nline a\n");
}

TEST(DocumentRuns, SeriesLeavesTheLastWorkFile) {
  MemoryPlatform os("one\ntwo\nthree");
  os.files["in.txt"] = "#input X,,q\nX\n";
  ASSERT_EQ(runProgram(os, {"-M", "in.txt", "out.txt"}), 0);
  EXPECT_EQ(os.files["out.txt"], "one\ntwo\nthree\n");
  EXPECT_EQ(os.files["TEMP.FIL"], "[[de ]]\nthree\n");
}

}  // namespace
}  // namespace vantorell

namespace vantorell {
namespace {

// The document is held back between passes and runs, but a message sent to
// the same file comes after every document line written before it.
TEST(DocumentRuns, MessageToTheOutputFollowsTheLinesBeforeIt) {
  MemoryPlatform os;
  os.files["in.txt"] = "first\n[[M out.txt]]\n[[P  note^J]]\nlast\n";
  ASSERT_EQ(runProgram(os, {"in.txt", "out.txt"}), 0);
  const std::string blanks(13, ' ');
  EXPECT_EQ(os.files["out.txt"], "first\n" + blanks + "\n  note\n" + blanks + "\nlast\n");
}

}  // namespace
}  // namespace vantorell
