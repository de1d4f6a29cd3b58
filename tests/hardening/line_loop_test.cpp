// The line loop's cost stays linear in the text, whatever the shape of its
// lines.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "memory_run.h"

namespace vantorell::hardening {
namespace {

std::string documentOf(const std::string& templateText) {
  MemoryRun run = runInMemory(templateText);
  EXPECT_EQ(run.status, 0);
  return run.output();
}

// Lines of many pieces, with a field at their start so that they cannot
// pass as plain text: every piece after the first is read in the middle of
// its line and must come through whole. (The cost of such lines, once ten
// times their length, is watched by the fuzzers' timeout, not by a clock
// here: this machine is too noisy for a time limit in a test.)
TEST(LineLoopCost, PiecesOfALongLineAreNotRescanned) {
  for (size_t length : {size_t{1000000}, size_t{4} << 20}) {
    const std::string tail(length, 'x');
    for (std::string_view end : {"", "\n"}) {
      EXPECT_EQ(documentOf("[[ 1 ]]" + tail + std::string(end)),
                "1      " + tail + std::string(end))
          << length;
    }
  }
}

TEST(LineLoop, AFieldBeforeADirectiveDoesNotHideIt) {
  MemoryRun run = runInMemory("[[ 1 ]]\n#define A,,B\nA\n[[T X]]\n");
  EXPECT_EQ(run.status, 0);
  // The T field is registered in pass 1 and sums the column from the top.
  EXPECT_EQ(run.output(), "1      \nB\n1      \n");
  EXPECT_EQ(run.errors(), "");
}

// Plain lines, lines with a '#' that starts no directive, lines with a
// field and lines with a macro use, short and long, in a random order that
// puts every kind at the edges of the read buffers, with and without a
// macro defined: the document and the row of stars of each pass (one star
// per piece of at most 599 characters) come out as line by line.
TEST(LineLoopCost, MixedLinesGiveTheSameDocumentAndStars) {
  for (bool macroDefined : {false, true}) {
    std::mt19937 random(20261222);
    std::string text, expected;
    size_t pieces = 0;
    if (macroDefined) {
      text = "#define @N@,,value\n";
      pieces = 1;  // the directive in pass 1, its marker line after
    }
    for (int i = 0; i < 3000; ++i) {
      std::string body(random() % 3 == 0 ? random() % 2500 : random() % 80, 'a' + i % 26);
      std::string line, document;
      switch (random() % 4) {
        case 0:
          line = document = body;
          break;
        case 1:
          line = document = "a # " + body;
          break;
        case 2:
          line = "[[ 2 ]]" + body;
          document = "2      " + body;
          break;
        default:
          line = "b @N@ " + body.substr(0, 500);
          document = macroDefined ? "b value " + body.substr(0, 500) : line;
      }
      text += line + "\n";
      expected += document + "\n";
      pieces += (line.size() + 1 + 598) / 599;
    }
    MemoryRun run = runInMemory(text);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output(), expected) << macroDefined;
    const std::string stars = std::string(pieces, '*') + "\n";
    EXPECT_EQ(run.os->consoleText(),
              "\n\n\n\nVantorell\n=========\n\nVersion 1.1\n\n MSDOS Version \n\n" + stars + stars +
                  stars)
        << macroDefined;
  }
}

}  // namespace
}  // namespace vantorell::hardening
