#include "directives/define_directives.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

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

}  // namespace
}  // namespace vantorell
