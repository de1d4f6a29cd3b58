#include "directives/dispatch.h"

#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <string>
#include <vector>

#include "core/files.h"
#include "core/memory_platform.h"
#include "session.h"

namespace vantorell {
namespace {

// Each keyword is found wherever it begins, also after '#'s that begin no
// keyword, as long as it ends within the first 12 characters; written in
// capitals it is text.
TEST(DispatchLine, KeywordsCountOnlyInsideTheWindow) {
  for (std::string keyword : {"#define", "#insert", "#overtype", "#default", "#input", "#random",
                              "#repeat", "#announce", "#include"}) {
    const size_t latest = 12 - keyword.size();
    struct Case {
      std::string line;
      int result;
    };
    std::string capitals = keyword;
    for (char& c : capitals) c = static_cast<char>(std::toupper(c));
    const Case cases[] = {
        {keyword + " a,,b\n", 0},
        {std::string(latest, '-') + keyword + " a,,b\n", 0},
        {std::string(latest + 1, '-') + keyword + " a,,b\n", 1},
        {std::string(latest, '#') + keyword + " a,,b\n", 0},  // after marks that begin none
        {std::string(11, '-') + keyword + "\n", 1},           // its mark ends the window
        {std::string(latest, '-') + keyword, 0},              // it ends the window and the line
        {"-" + keyword, 0},                                   // it ends a line shorter than that
        {keyword.substr(0, keyword.size() - 1), 1},           // a line too short for it
        {capitals + " a,,b\n", 1},
    };
    for (const Case& c : cases) {
      MemoryPlatform os;
      Session s(os);
      std::string line = c.line;
      EXPECT_EQ(dispatchLine(s, line), c.result) << c.line;
      if (c.result == 1) {
        EXPECT_EQ(line, c.line) << c.line;  // a text line is left to be written
      }
    }
  }
}

// Before its handler runs, each directive has the macros expanded in the
// region that it names, in place in the line.
TEST(DispatchLine, ExpandsTheRegionOfEachDirective) {
  struct Case {
    std::string line;
    std::string expanded;
  };
  const Case cases[] = {
      {"#define N,,N N\n", "#define N,,n n\n"},
      {"x,,#define N,,N\n", "x,,#define n,,n\n"},  // after the line's first ",,"
      {"#input N\n", "#input n\n"},                // no ",,": from the second character
      {"#random N,,N,,\n", "#random N,,n,,\n"},
      {"#insert N\n", "#insert N\n"},
      {"#overtype N\n", "#overtype N\n"},
      {"#default N\n", "#default n\n"},
      {"#repeat N,,0\n", "#repeat n,,0\n"},
      {"#announce N\n", "#announce n\n"},
      {"#include N\n", "#include n\n"},
      {"text N\n", "text n\n"},
  };
  for (const Case& c : cases) {
    MemoryPlatform os;
    Session s(os);
    defineMacro(s.program.macros, "N", "n");
    std::string line = c.line;
    dispatchLine(s, line);
    EXPECT_EQ(line, c.expanded) << c.line;
  }
}

// A directive line and the macro it must leave defined, with its body.
struct DefinedCase {
  std::string line;
  std::string name;
  std::string body;
};

// Dispatches each line with the macro N defined as "n" and the answer "yes"
// waiting, and checks the macro the line defines.
void expectDefinitions(const std::vector<DefinedCase>& cases, const Limits& limits = {}) {
  for (const DefinedCase& c : cases) {
    MemoryPlatform os("yes\n");
    Session s(os, limits);
    defineMacro(s.program.macros, "N", "n");
    std::string line = c.line;
    EXPECT_EQ(dispatchLine(s, line), 0) << c.line;
    std::optional<MacroId> id = findMacro(s.program.macros, c.name);
    ASSERT_TRUE(id) << c.line;
    EXPECT_EQ(s.program.macros.entries[static_cast<size_t>(*id)].body, c.body) << c.line;
  }
}

// The name ends at the argument's own first ",," as it stands once the
// macros after the line's first one are expanded and the carets are
// translated; a caret escape before it moves it or makes another one.
TEST(DispatchLine, TheNameEndsAtTheArgumentsFirstSeparator) {
  expectDefinitions({
      {"#define A,,b,,c\n", "A", "b,,c"},
      {"#define N,,N\n", "N", "n"},
      {"#define A^^,,b\n", "A^", "b"},
      {"#define A,^ ,b,,c\n", "A", "b,,c"},
      {"#define A,,^Nb\n", "A",
       "\x0e"
       "b"},
      {"x,,#define A,,b\n", "A", "b"},
      {"#input A^^,,Say,,<$I>\n", "A^", "<yes>"},
      {"#input A,^ ,Say,,<$I>\n", "A", "<yes>"},
      {"#random A^^,,b,,\n", "A^", "b"},
      {"#define A,,,b,,\n", "A", ",b,,"},
      {"#define ABCDEFG,,b\n", "ABCDEFG", "b"},  // the ",," across the line's 16th byte
      {"#define ABCDEFGHIJKLMNOPQRSTU,,b\n", "ABCDEFGHIJKLMNOPQRSTU", "b"},
      {"#input A,,Say,,,<$I>\n", "A", ",<yes>"},
      {"#input A,,What is the answer to this,,<$I>\n", "A", "<yes>"},
  });
}

// A line longer than an expanded line may be is cut before its macros are
// expanded; a ",," that the cut takes off separates nothing.
TEST(DispatchLine, ASeparatorCutOffWithTheLineSeparatesNothing) {
  Limits limits;
  limits.expandedLine = 12;
  expectDefinitions(
      {
          {"#define AAA,,b\n", "", "A"},    // the cut leaves "#define AAA\n"
          {"#define AA,,bcd\n", "", ","},   // "#define AA,\n"
          {"#define A,,bcdef\n", "A", ""},  // "#define A,,\n"
      },
      limits);
}

TEST(DispatchLine, InsertAndOvertypeSetTheModeForGood) {
  MemoryPlatform os;
  Session s(os);
  std::string line = "abc#overtype and the rest\n";
  EXPECT_EQ(dispatchLine(s, line), 0);
  EXPECT_TRUE(s.program.directives.overtypeMode);
  line = "#insert";
  EXPECT_EQ(dispatchLine(s, line), 0);
  EXPECT_FALSE(s.program.directives.overtypeMode);
}

// The lines that #repeat and #include produce go to the pass's output at
// once, each one counted as a line of it where the later passes read it.
TEST(DispatchLine, RepeatAndIncludeWriteAndCountTheirLines) {
  MemoryPlatform os;
  os.files["part.txt"] = "one\n#define X,,y\ntwo X\n#repeat X,,2";
  Session s(os);
  OutputFile work = openNamedOutput(s, "work.txt", OpenMode::Write);
  s.pass.output = &work;
  std::string line = "#repeat Hello,,3\n";
  EXPECT_EQ(dispatchLine(s, line), 0);
  EXPECT_EQ(s.program.origins.nextWritten().piece, 3);
  line = "#include part.txt\n";
  EXPECT_EQ(dispatchLine(s, line), 0);
  EXPECT_EQ(s.program.origins.nextWritten().piece, 7);
  ASSERT_TRUE(work.close());
  EXPECT_EQ(os.files["work.txt"], "Hello\nHello\nHello\none\ntwo y\ny\ny\n");
}

}  // namespace
}  // namespace vantorell
