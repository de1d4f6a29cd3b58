#include "directives/define_directives.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

#include "core/memory_platform.h"
#include "directives/dispatch.h"
#include "directives/macro_table.h"
#include "session.h"

namespace vantorell {
namespace {

// The answer takes the place of the first "$I" of the answer template, or
// is the value as it stands without one; the value loses one last line end,
// whether the template's, the answer's or that of what precedes the mark.
TEST(InputDirective, TheAnswerTakesThePlaceOfTheFirstMark) {
  struct Case {
    std::string line;
    std::string typed;
    std::string body;
  };
  const Case cases[] = {
      {"#input A,,Say\n", "yes\n", "yes"},
      {"#input A,,Say", "yes\n", "yes"},
      {"#input A,,Say,,<$I>\n", "yes\n", "<yes>"},
      {"#input A,,Say,,<$I>", "yes\n", "<yes>"},
      {"#input A,,Say,,$I\n", "yes\n", "yes"},
      {"#input A,,Say,,<$I", "yes", "<yes"},
      {"#input A,,Say,,$I and $I\n", "yes\n", "yes and $I"},
      {"#input A,,Say,,no mark\n", "yes\n", "no mark"},
      {"#input A,,Say,,no mark", "yes\n", "no mark"},
      {"#input A,,Say,,\n", "yes\n", ""},
      {"#input A,,Say,,<$I>^J\n", "yes\n", "<yes>\n"},
      {"#input A,,Say,,<$I>\n", "\n", "<dflt>"},  // the default answer
      // An answer whose macro ends in a line end.
      {"#input A,,Say\n", "@R@\n", "r\n"},
      {"#input A,,Say,,<$I", "@R@\n", "<r"},
      {"#input A,,Say,,<$I>\n", "@R@\n", "<r\n>"},
      // What precedes the mark ends in one, and the answer is empty.
      {"#input A,,Say,,<^J$I", "@E@\n", "<"},
  };
  for (const Case& c : cases) {
    MemoryPlatform os(c.typed);
    Session s(os);
    s.program.directives.defaultAnswer = "dflt";
    defineMacro(s.program.macros, "@R@", "r\n");
    defineMacro(s.program.macros, "@E@", "");
    std::string line = c.line;
    EXPECT_EQ(dispatchLine(s, line), 0) << c.line;
    std::optional<MacroId> id = findMacro(s.program.macros, "A");
    ASSERT_TRUE(id) << c.line;
    EXPECT_EQ(s.program.macros.entries[static_cast<size_t>(*id)].body, c.body) << c.line;
  }
}

// A typed answer is at most as long as an expanded line may be; the rest of
// its line is read and dropped, and the next answer is the next line's.
TEST(InputDirective, TheRestOfALongAnswerIsDropped) {
  struct Case {
    std::string typed;
    std::string first;
    std::string second;
  };
  const Case cases[] = {
      {"abcdefghijklmnopqrstuvwxyz\nnext\n", "abcdefghijklmnopqrst", "next"},
      {"abcdefghijklmnopqrst\nnext\n", "abcdefghijklmnopqrst", "next"},
      {"abcdefghijklmnopqrstu\nnext", "abcdefghijklmnopqrst", "next"},
      {std::string(70, 'x') + "\nnext\n", std::string(20, 'x'), "next"},
      {"abcdefghijklmnopqrstuvwxyz", "abcdefghijklmnopqrst", ""},
      // The next answer goes on past the first read of the input.
      {std::string((1 << 16) - 3, 'x') + "\nabcdef\n", std::string(20, 'x'), "abcdef"},
  };
  for (const Case& c : cases) {
    MemoryPlatform os(c.typed);
    Limits limits;
    limits.expandedLine = 20;
    Session s(os, limits);
    for (std::string line : {"#input A,,Say\n", "#input B,,Say\n"}) {
      EXPECT_EQ(dispatchLine(s, line), 0) << c.typed;
    }
    for (auto [name, body] : {std::pair{"A", c.first}, std::pair{"B", c.second}}) {
      std::optional<MacroId> id = findMacro(s.program.macros, name);
      ASSERT_TRUE(id) << c.typed;
      EXPECT_EQ(s.program.macros.entries[static_cast<size_t>(*id)].body, body) << c.typed;
    }
  }
}

}  // namespace
}  // namespace vantorell
