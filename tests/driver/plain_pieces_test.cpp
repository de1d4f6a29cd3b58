// Plain lines pass the line loop a buffer at a time: one star per piece of
// at most 599 characters, whatever the length of the lines and where they fall.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "core/memory_platform.h"
#include "driver/run_control.h"

namespace vantorell {
namespace {

constexpr std::string_view kBanner =
    "\n\n\n\nVantorell\n=========\n\nVersion 1.1\n\n MSDOS Version \n\n";

TEST(PlainLines, StarsCountThePiecesOfLinesOfEveryLength) {
  std::mt19937 random(599);
  for (int trial = 0; trial < 40; ++trial) {
    std::string text;
    size_t pieces = 0;
    const int lines = 1 + static_cast<int>(random() % 300);
    for (int i = 0; i < lines; ++i) {
      // Mostly short lines, some around one and two pieces long.
      size_t length = random() % 4 == 0 ? 540 + random() % 700 : random() % 90;
      text.append(length, static_cast<char>('a' + i % 26));
      text.push_back('\n');
      pieces += (length + 1 + 598) / 599;
    }
    if (trial % 3 == 0) {
      text.append(1 + random() % 900, 'z');  // a last line without a line end
      pieces += (text.size() - text.rfind('\n') - 1 + 598) / 599;
    }
    MemoryPlatform os;
    os.files["in.txt"] = text;
    ASSERT_EQ(runProgram(os, {"in.txt", "out.txt"}), 0);
    std::string stars = std::string(pieces, '*') + "\n";
    ASSERT_EQ(os.consoleText(), std::string(kBanner) + stars + stars + stars) << trial;
    ASSERT_EQ(os.files["out.txt"], text) << trial;
  }
}

// The shortest line of two pieces, at every place within a block. The first
// line goes through the loop by itself; the rest is counted as a whole.
TEST(PlainLines, ALineOfTwoPiecesIsSeenAtEveryAlignment) {
  for (size_t offset = 0; offset < 64; ++offset) {
    std::string text =
        "first\n" + std::string(offset, 'a') + "\n" + std::string(599, 'b') + "\nc\n";
    MemoryPlatform os;
    os.files["in.txt"] = text;
    ASSERT_EQ(runProgram(os, {"in.txt", "out.txt"}), 0);
    const std::string stars = "*****\n";  // 1 + 1 + 2 + 1 pieces
    ASSERT_EQ(os.consoleText(), std::string(kBanner) + stars + stars + stars) << offset;
  }
}

}  // namespace
}  // namespace vantorell
