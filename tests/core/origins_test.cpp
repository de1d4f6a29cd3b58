#include "core/origins.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "../hardening/memory_run.h"
#include "core/files.h"
#include "core/limits.h"

namespace vantorell {
namespace {

struct Line {
  std::string file;
  int64_t line;
  bool operator==(const Line&) const = default;
};

// The work file as pass 1 wrote it, each byte with the line it came from.
struct WrittenFile {
  std::string text;
  std::vector<Line> from;
};

// How many pieces reads make of complete lines, counted on the text itself.
size_t piecesOf(std::string_view lines) {
  size_t pieces = 0;
  for (size_t start = 0, end; start < lines.size(); start = end + 1) {
    end = lines.find('\n', start);
    pieces += (end - start + 1 + kMaxLineRead - 1) / kMaxLineRead;
  }
  return pieces;
}

// The line each piece of the work file came from, found by reading it back
// as the passes do: the line of the first character of the piece.
std::vector<Line> piecesReadBack(const WrittenFile& file) {
  std::vector<Line> decodedFrom;
  std::string decoded;
  for (size_t i = 0; i < file.text.size(); ++i) {
    if (file.text[i] == '\r' && i + 1 < file.text.size() && file.text[i + 1] == '\n') continue;
    decoded.push_back(file.text[i]);
    decodedFrom.push_back(file.from[i]);
  }
  InputFile input = openTextInput(file.text);
  std::vector<Line> pieces;
  std::string piece;
  std::string reread;
  while (input.readLine(piece, kMaxLineRead)) {
    pieces.push_back(decodedFrom.at(reread.size()));
    reread += piece;
  }
  EXPECT_EQ(reread, decoded);  // the model reads as the reader does
  return pieces;
}

// Where a character written after text stands when the work file is read
// back: its piece, and the length and column (tabs at stops of 8) of what
// that piece holds before it. A CR at the end counts, as a character follows it.
OriginLog::WorkPlace placeAfter(const std::string& text) {
  std::string decoded;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' || i + 1 == text.size() || text[i + 1] != '\n') decoded.push_back(text[i]);
  }
  const size_t tailStart = decoded.rfind('\n') + 1;  // npos + 1 is 0
  const auto pieces = static_cast<int64_t>(piecesOf(decoded.substr(0, tailStart)));
  const size_t tail = decoded.size() - tailStart;
  const size_t open = tail % kMaxLineRead;
  const auto tailPieces = static_cast<int64_t>(tail / kMaxLineRead);
  if (open == 0) return {pieces + tailPieces, 0, 0};
  int32_t column = 0;
  for (char c : std::string_view(decoded).substr(decoded.size() - open)) {
    column = c == '\t' ? column + 8 - column % 8 : column + 1;
  }
  return {pieces + tailPieces, open, column};
}

// Texts of line ends, CRs, tabs and letters, in lengths around the piece's.
std::string randomText(std::mt19937& random, size_t longest, bool completeLines) {
  static constexpr char kBytes[] = {'a', 'b', 'c', 'd', 'e', 'f', 'g', '\n', '\r', '\t'};
  std::string text(std::uniform_int_distribution<size_t>(0, longest)(random), 'x');
  std::uniform_int_distribution<int> pick(0, static_cast<int>(sizeof kBytes) - 1);
  for (char& c : text) c = kBytes[pick(random)];
  // A long run without line ends is what makes several pieces of a line.
  if (random() % 3 == 0) text.insert(text.size() / 2, kMaxLineRead - 10 + random() % 20, 'L');
  if (completeLines && (text.empty() || text.back() != '\n')) text.push_back('\n');
  return text;
}

// Random writes, copies, inclusions and line ends, compared piece by piece
// with the work file read back; between them, where the next character
// written will stand.
TEST(OriginLog, MapsEveryPieceToTheLineItCameFrom) {
  std::mt19937 random(16);
  for (int round = 0; round < 200; ++round) {
    OriginLog log;
    log.start("t.txt");
    WrittenFile file;
    std::vector<OriginLog::Place> included;
    std::string shortLines;
    for (int step = 0; step < 40; ++step) {
      const Origin here = log.current();
      switch (random() % 7) {
        case 0: {  // a line of the current file, as macros and directives left it
          std::string text = randomText(random, 700, false);
          log.wrote(text);
          file.text += text;
          file.from.insert(file.from.end(), text.size(), Line{std::string(here.file), here.line});
          break;
        }
        case 1: {  // complete lines copied unchanged; many short lines in one go as well
          std::string text = random() % 2 ? randomText(random, 1400, true) : "";
          for (int i = random() % 50; i > 0; --i) text += std::string(random() % 80, 's') + "\n";
          log.copied(text, piecesOf(text),
                     static_cast<size_t>(std::count(text.begin(), text.end(), '\n')));
          int64_t line = here.line;
          for (char c : text) {
            file.text.push_back(c);
            file.from.push_back(Line{std::string(here.file), line});
            if (c == '\n') ++line;
          }
          EXPECT_EQ(log.current().line, line);
          break;
        }
        case 2:
        case 3:
          log.nextLine();
          break;
        case 4:
          if (included.size() < 3) included.push_back(log.enterFile("inc" + std::to_string(step)));
          break;
        case 5:
          if (!included.empty()) {
            log.leaveFile(included.back());
            included.pop_back();
          }
          break;
        case 6: {  // a line that reads back as one piece, such as the directive marker
          std::string text = randomText(random, 80, false);
          std::erase(text, '\n');
          text.resize(std::min(text.size(), kMaxLineRead - 1));
          text.push_back('\n');
          log.wrote(text);
          file.text += text;
          file.from.insert(file.from.end(), text.size(), Line{std::string(here.file), here.line});
          break;
        }
      }
      if (step % 4 == 0) {
        const OriginLog::WorkPlace next = log.nextWritten();
        const OriginLog::WorkPlace model = placeAfter(file.text);
        ASSERT_EQ(next.piece, model.piece) << "round " << round << " step " << step;
        ASSERT_EQ(next.length, model.length) << "round " << round << " step " << step;
        ASSERT_EQ(next.column, model.column) << "round " << round << " step " << step;
        ASSERT_EQ(log.lineOpen(), !file.text.empty() && !file.text.ends_with('\n'))
            << "round " << round << " step " << step;
      }
    }
    const std::vector<Line> expected = piecesReadBack(file);
    for (size_t piece = 0; piece < expected.size(); ++piece) {
      const Origin origin = log.ofPiece(static_cast<int64_t>(piece));
      ASSERT_EQ((Line{std::string(origin.file), origin.line}), expected[piece])
          << "round " << round << " piece " << piece;
    }
  }
}

// A few words per run of lines from one file: the template's lines written
// one at a time make one run, the copies of a repeated line one more.
TEST(OriginLog, KeepsOneRunForConsecutiveLines) {
  OriginLog log;
  log.start("t.txt");
  for (int i = 0; i < 10000; ++i) {
    log.wrote("a line\n");
    log.nextLine();
    log.copied("two\nlines\n", 2, 2);
  }
  EXPECT_EQ(log.runCount(), 1u);
  for (int i = 0; i < 100; ++i) log.wrote("repeated\n");
  log.wrote("[[de ]]\n");
  log.nextLine();
  EXPECT_EQ(log.runCount(), 2u);
  const OriginLog::Place back = log.enterFile("inc.txt");
  log.wrote(std::string(1500, 'w') + "\n");  // one line in three pieces
  log.nextLine();
  log.wrote("next\n");
  log.leaveFile(back);
  log.wrote("after\n");
  EXPECT_EQ(log.runCount(), 5u);
  const int64_t repeats = 30000;
  EXPECT_EQ(log.ofPiece(repeats - 1).line, 30000);
  EXPECT_EQ(log.ofPiece(repeats).line, 30001);
  EXPECT_EQ(log.ofPiece(repeats + 100).line, 30001);  // the directive line itself
  for (int64_t piece : {repeats + 101, repeats + 103}) {
    EXPECT_EQ(log.ofPiece(piece).file, "inc.txt");
    EXPECT_EQ(log.ofPiece(piece).line, 1);
  }
  EXPECT_EQ(log.ofPiece(repeats + 104).line, 2);
  EXPECT_EQ(log.ofPiece(repeats + 105).file, "t.txt");
  EXPECT_EQ(log.ofPiece(repeats + 105).line, 30002);
}

// The names of files included over and over are kept once.
TEST(OriginLog, NamesAFileIncludedAgainOnce) {
  OriginLog log;
  log.start("t.txt");
  for (int i = 0; i < 1000; ++i) {
    log.leaveFile(log.enterFile(i % 2 ? "a.txt" : "b.txt"));
  }
  EXPECT_EQ(log.nameCount(), 3u);
  log.enterFile("b.txt");
  EXPECT_EQ(log.current().file, "b.txt");
  EXPECT_EQ(log.current().line, 1);
}

TEST(OriginLog, KnowsNothingBeforeItStarts) {
  OriginLog log;
  EXPECT_EQ(log.current().line, 0);
  EXPECT_EQ(log.ofPiece(0).line, 0);
}

// Line numbers past what 16 bits hold, through the line loop one line at a
// time (macros defined) and through the plain lines taken in bulk.
TEST(Origins, LineNumbersPastSixteenBits) {
  const int lines = 70000;
  for (const char* first : {"#define QQQ,,q\n", "plain\n"}) {
    std::string text = first;
    for (int i = 1; i < lines; ++i) text += "text of a line\n";
    text += "[[ 1/0 ]]\n";
    hardening::MemoryRun run = hardening::runInMemory(text);
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(
        run.errors().ends_with("vantorell: in.txt:70001:1: Maths: division by zero\n"
                               "vantorell: 1 report (1 Maths)\n"))
        << first << run.errors();
  }
}

}  // namespace
}  // namespace vantorell
