// Pass 1 registers every C and T field at the line and column where the
// later passes read it, whatever the expansions put in the line.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <utility>

#include "core/limits.h"
#include "core/memory_platform.h"
#include "driver/passes.h"
#include "fields/column_table.h"
#include "session.h"

namespace vantorell {
namespace {

using Place = std::pair<int32_t, int32_t>;  // column, line of the work file

// The places of the C and of the T fields in text, read as the later passes
// read the work file (pieces of at most kMaxLineRead characters ending after
// a line end, a tab moving to the next stop of 8), in the pieces that keep
// says to look at.
template <typename Keep>
void fieldsOf(const std::string& text, Keep keep, std::set<Place>& starts,
              std::set<Place>& totals) {
  int32_t line = 0;
  for (size_t at = 0; at < text.size(); ++line) {
    size_t end = std::min(text.find('\n', at) + 1, at + kMaxLineRead);  // npos + 1 is 0
    if (end <= at) end = std::min(text.size(), at + kMaxLineRead);
    const std::string piece = text.substr(at, end - at);
    at = end;
    if (!keep(line)) continue;
    int32_t column = 0;
    for (size_t i = 0; i < piece.size();) {
      if (piece[i] == '\t') {
        column += 8 - column % 8;
        ++i;
        continue;
      }
      const size_t close = piece.compare(i, 2, "[[") == 0 ? piece.find("]]", i + 2) : piece.npos;
      if (close == piece.npos) {
        ++column;
        ++i;
        continue;
      }
      const char option = piece[i + 2];
      if (option == 'C') starts.insert({column, line});
      if (option == 'T') totals.insert({column, line});
      column += static_cast<int32_t>(close + 2 - i);
      i = close + 2;
    }
  }
}

// Random templates whose expansions hold line ends (#random with ^J), run
// past a piece (long bodies) or write over a line end (#overtype), and that
// include files whose last line has no line end: the T fields of the table
// end where the work file holds them, and the C fields they claimed begin
// where it holds those.
TEST(ColumnLines, RegisteredWhereTheWorkFileHoldsTheFields) {
  std::mt19937 random(2207);
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const char* const fields[] = {"[[C 1 ]]", "[[T X ]]", "[[ 2 ]]", "[[C 3 ]]"};
  size_t totalsSeen = 0;
  for (int trial = 0; trial < 300; ++trial) {
    MemoryPlatform os;
    std::string text = "#define QA,,aa\n#random QB,,b^Jb,,bb^J\n#define QC," +
                       std::string(static_cast<size_t>(300 + pick(250)), 'c') + "\n";
    os.files["inc.txt"] =
        pick(2) ? "included\nlast" : std::string(static_cast<size_t>(pick(700)), 'i');
    const int lines = 1 + pick(30);
    for (int i = 0; i < lines; ++i) {
      switch (pick(9)) {
        case 0:
          text += pick(2) ? "#overtype\n" : "#insert\n";
          break;
        case 1:
          text += "#include inc.txt\n";
          break;
        default: {
          std::string line;
          for (int part = pick(6); part > 0; --part) {
            switch (pick(6)) {
              case 0:
                line += fields[pick(4)];
                break;
              case 1:
                line += "\t";
                break;
              case 2:
                line += pick(3) == 0 ? "QA" : pick(2) ? "QB" : "QC";
                break;
              default:
                line += std::string(static_cast<size_t>(1 + pick(5)), ' ') + "w";
                break;
            }
          }
          text += line + "\n";
        }
      }
    }
    os.files["in.txt"] = text;
    Session s(os);
    s.program.names.inputName = "in.txt";
    s.program.names.outputName = "out.txt";
    s.program.options.quiet = true;
    passOne(s);
    closeKeptFiles(s);
    const std::string& work = os.files["TEMP.FIL"];
    // Lines that #include wrote are not registered; a piece is the template's
    // when its origin is.
    const OriginLog& log = s.program.origins;
    auto fromTemplate = [&](int32_t line) { return log.ofPiece(line).file == "in.txt"; };
    std::set<Place> starts;
    std::set<Place> totals;
    fieldsOf(work, fromTemplate, starts, totals);
    std::set<Place> registeredTotals;
    for (const ColumnEntry& e : s.program.columns.entries) {
      if (!fromTemplate(e.endLine)) continue;
      registeredTotals.insert({e.column, e.endLine});
      if (e.firstLine > 0 || starts.count({e.column, 0}) != 0) {
        EXPECT_EQ(starts.count({e.column, e.firstLine}), 1u)
            << "trial " << trial << ": a C field at column " << e.column << ", line " << e.firstLine
            << "\n"
            << text;
      }
    }
    EXPECT_EQ(registeredTotals, totals) << "trial " << trial << "\n" << text;
    totalsSeen += totals.size();
  }
  EXPECT_GT(totalsSeen, 300u);  // the templates hold T fields to look at
}

}  // namespace
}  // namespace vantorell
