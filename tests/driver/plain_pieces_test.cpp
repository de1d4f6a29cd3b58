// Plain lines pass the line loop a buffer at a time: one star per piece of
// at most 599 characters, whatever the length of the lines and where they fall.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/memory_platform.h"
#include "directives/expansion.h"
#include "driver/run_control.h"
#include "session.h"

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

// The pieces of at most 599 characters, each ending after a line end, that
// a pass reads of text.
std::vector<std::string> piecesOf(const std::string& text) {
  std::vector<std::string> pieces;
  for (size_t at = 0; at < text.size();) {
    size_t end = std::min(text.find('\n', at) + 1, at + 599);  // npos + 1 is 0
    if (end <= at) end = std::min(text.size(), at + 599);
    pieces.push_back(text.substr(at, end - at));
    at = end;
  }
  return pieces;
}

// What pass 1 writes to the work file for one piece after what it holds, as
// the model has it: a marker for a directive, on a line of its own, else the
// piece as expansion by itself makes it.
std::string modelPiece(Session& model, std::string piece, const std::string& workFile) {
  if (piece.starts_with('#')) {
    return workFile.empty() || workFile.ends_with('\n') ? "[[de ]]\n" : "\n[[de ]]\n";
  }
  expandMacros(model, piece);
  return piece;
}

// Once macros are defined, the loop still passes the lines without a use in
// bulk: each piece of the work file must be what expansion makes of that
// piece by itself, a name that two pieces share is no use, and directives
// between the lines define macros and switch overtype for the lines after.
TEST(PlainLines, WithMacrosDefinedEachPieceIsExpandedByItself) {
  std::mt19937 random(1598);
  auto pick = [&](std::string_view alphabet, size_t length) {
    std::string text;
    for (size_t i = 0; i < length; ++i) text.push_back(alphabet[random() % alphabet.size()]);
    return text;
  };
  for (int trial = 0; trial < 60; ++trial) {
    MemoryPlatform modelOs;
    Session model(modelOs);
    std::vector<std::string> names;
    std::string text;
    std::string workFile;
    const int lines = 1 + static_cast<int>(random() % 120);
    for (int i = 0; i < lines; ++i) {
      std::string line;
      switch (random() % 12) {
        case 0: {
          // The bodies hold no name, so the program's expansion of them changes nothing.
          // A name may begin with '[', the text holds '[' only before a blank: no "[[" forms.
          std::string name = (random() % 3 == 0 ? "[" : "") + pick("ab", 2 + random() % 3);
          std::string body = pick("XY Z", random() % 5);
          line = "#define " + name + ",," + body + "\n";
          defineMacro(model.program.macros, name, body);
          names.push_back(name);
          break;
        }
        case 1:
          line = random() % 2 ? "#overtype\n" : "#insert\n";
          model.program.directives.overtypeMode = line[1] == 'o';
          break;
        case 2: {
          // A long line, at times with a name across the end of its first piece.
          line = pick("xyz ab", 600 + random() % 700);
          if (!names.empty() && random() % 2) {
            const std::string& name = names[random() % names.size()];
            line.replace(599 - 1 - random() % (name.size() - 1), name.size(), name);
          }
          line.push_back('\n');
          break;
        }
        default:
          line = pick("xyz  abq", random() % 50);
          for (size_t q = line.find('q'); q != std::string::npos; q = line.find('q', q)) {
            line.replace(q, 1, "[ ");
          }
          if (!names.empty() && random() % 4 == 0) line += names[random() % names.size()];
          line.push_back('\n');
      }
      text += line;
      for (const std::string& piece : piecesOf(line))
        workFile += modelPiece(model, piece, workFile);
    }
    MemoryPlatform os;
    os.files["in.txt"] = text;
    ASSERT_EQ(runProgram(os, {"in.txt", "out.txt"}), 0);
    ASSERT_EQ(os.files["TEMP.FIL"], workFile) << "trial " << trial;
    const std::string passOne(piecesOf(text).size(), '*');
    const std::string later(piecesOf(workFile).size(), '*');
    ASSERT_EQ(os.consoleText(), std::string(kBanner) + passOne + "\n" + later + "\n" + later + "\n")
        << "trial " << trial;
    ASSERT_EQ(os.errorText, modelOs.errorText) << "trial " << trial;
  }
}

// A report names the template line it was made on, however many lines
// before it passed in bulk and however many pieces they took; a name that
// two pieces share is no use and makes none.
TEST(PlainLines, ReportsAfterPlainLinesNameTheirLine) {
  const std::string longLine = std::string(1300, 'x') + "\n";
  const std::string crossing = std::string(598, 'y') + "QR\n";
  const std::vector<std::string> cases[] = {
      {},
      {"plain\n", "lines\n"},
      {longLine, "after\n", longLine},
      {crossing, "\n", crossing},
  };
  for (const std::vector<std::string>& before : cases) {
    std::string text = "first\n#define QR,,($2)\n";
    for (const std::string& line : before) text += line;
    const size_t useLine = 3 + before.size();
    text += "a use QR[1]\nlast\n";
    MemoryPlatform os;
    os.files["in.txt"] = text;
    ASSERT_EQ(runProgram(os, {"in.txt", "out.txt"}), 0);
    EXPECT_EQ(os.errorText,
              "Macro Error:-\nNo parameter given\non line:-\na use QR[1]\n"
              "vantorell: in.txt:" +
                  std::to_string(useLine) +
                  ": Macro: No parameter given\n"
                  "vantorell: 1 report (1 Macro)\n");
  }
}

// Under a bound on expanded lines below a piece's length, as a fuzzer sets
// it, expansion cuts every longer piece once macros are defined, with or
// without a use in it.
TEST(PlainLines, PiecesBeyondALowBoundAreCutOnceMacrosAreDefined) {
  const Limits limits{.expandedLine = 100};
  const std::string text = std::string(300, 'a') + "\n#define QQ,,x\n" + std::string(300, 'b') +
                           "\n" + std::string(80, 'c') + "\n";
  MemoryPlatform modelOs;
  Session model(modelOs, limits);
  std::string workFile;
  for (const std::string& piece : piecesOf(text)) {
    if (piece.starts_with('#')) defineMacro(model.program.macros, "QQ", "x");
    workFile += modelPiece(model, piece, workFile);
  }
  MemoryPlatform os;
  os.files["in.txt"] = text;
  ASSERT_EQ(runProgram(os, {"in.txt", "out.txt"}, limits), 0);
  EXPECT_EQ(os.files["TEMP.FIL"], workFile);
  EXPECT_EQ(workFile.find(std::string(300, 'a')), 0u) << "no macro yet, no cut";
  EXPECT_NE(os.errorText.find("vantorell: in.txt:3: Macro: Expanded line too long"),
            std::string::npos)
      << os.errorText;
}

}  // namespace
}  // namespace vantorell
