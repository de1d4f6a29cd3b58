#include "directives/expansion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/limits.h"
#include "core/memory_platform.h"
#include "core/messages.h"
#include "core/report.h"
#include "core/text.h"
#include "session.h"

namespace vantorell {
namespace {

using Definitions = std::vector<std::pair<std::string, std::string>>;

// A Macro report and its added line; no pass 1 recorded where the line came from.
std::string report(std::string_view message, std::string_view line = "") {
  return "Macro Error:-\n" + std::string(message) + "\non line:-\n" + std::string(line) +
         "vantorell: Macro: " + std::string(message) + "\n";
}

struct Expansion {
  Definitions macros;
  bool overtype;
  std::string text;
  std::string expected;
  std::vector<std::string> reports;
};

TEST(ExpandMacros, ReplacesUsesAsTheRulesSay) {
  const std::string noParameter = report("No parameter given");
  const std::string invalid = report("Invalid parameter number");
  const Expansion cases[] = {
      {{{"NAME", "X"}}, false, "a NAME b\n", "a X b\n", {}},
      // Overtype fills a short expansion with blanks and writes over what
      // follows, the line end included.
      {{{"NAME", "X"}}, true, "a NAME b\n", "a X    b\n", {}},
      {{{"NAME", "123456"}}, true, "a NAME b\n", "a 123456\n", {}},
      {{{"NAME", "1234567"}}, true, "a NAME b\n", "a 1234567", {}},
      {{{"NAME", "123456789"}}, true, "a NAME b\n", "a 123456789", {}},
      {{{"P", "<$1>"}}, true, "P[xyz] end", "<xyz>] end", {}},
      // A name inside a longer word is a use.
      {{{"AB", "x"}}, false, "CABLE", "CxLE", {}},
      // Lower names go first: B's body A is not replaced, A's body B is.
      {{{"B", "A"}, {"A", "z"}}, false, "B", "A", {}},
      {{{"A", "B"}, {"B", "y"}}, false, "A", "y", {}},
      {{{"X", "XX"}}, false, "X X", "XX XX", {}},
      // Names that a replacement makes, at either end of what it puts in.
      {{{"P", "$1"}, {"QR", "!"}}, false, "P[xyQ]R", "xy!", {}},
      {{{"E", ""}, {"ab", "!"}}, false, "aEb", "!", {}},
      // The search resumes after the stored body's length: the second M
      // stands within six characters of the first use and is skipped.
      {{{"M", "ab$1cd"}}, false, "M MM", "abcd Mabcd", {noParameter, noParameter}},
      {{{"M", "abcdef"}}, true, "MMM", "abcdef", {}},
      // In overtype mode an empty body puts blanks over a name of blanks,
      // which changes nothing; the search still comes to an end.
      {{{"   ", ""}}, true, "F      ,,4\n", "F      ,,4\n", {}},
      {{{"   ", ""}, {"x", "y"}}, true, "x   x    x\n", "y   y    y\n", {}},
      // Argument lists.
      {{{"P", "<$1>"}}, false, "P[xyz] end", "<xyz> end", {}},
      {{{"P", "<$1>"}}, false, "P \t [q] r", "<q> r", {}},
      {{{"Q", "q"}}, false, "Q[a] b", "q[a] b", {}},
      {{{"E", "($1)($2)"}}, false, "E[]", "()()", {noParameter}},
      {{{"S", "$1|$2"}}, false, "S[a,,,b]", "a|,b", {}},
      {{{"S", "$2$1"}}, false, "S[one, two,,three]", "threeone, two", {}},
      {{{"N", "$8$1"}}, false, "N[1,,2,,3,,4,,5,,6,,7,,8,,9,,10]", "81", {}},
      {{{"T", "[$1]"}}, false, "T[abc", "[]bc", {}},
      {{{"T", "[$1]"}}, false, "T[", "[]", {}},
      {{{"T", "[$1]"}}, false, "T x[a]", "[] x[a]", {noParameter}},
      // Parameter references other than $1 to $8 and $$.
      {{{"D", "x$"}}, false, "D.", "x.", {invalid}},
      {{{"D", "$$1 $0$9$a"}}, false, "D[v]", "$1 [v]", {invalid, invalid, invalid}},
      // The empty name never matches.
      {{{"", "never"}, {"K", "k"}}, false, "K", "k", {}},
  };
  for (const Expansion& c : cases) {
    MemoryPlatform os;
    Session s(os);
    for (const auto& [name, body] : c.macros) defineMacro(s.program.macros, name, body);
    s.program.directives.overtypeMode = c.overtype;
    std::string text = c.text;
    expandMacros(s, text);
    EXPECT_EQ(text, c.expected) << c.text;
    std::string reports;
    for (const std::string& r : c.reports) reports += r;
    EXPECT_EQ(os.errorText, reports) << c.text;
  }
}

TEST(ExpandMacros, LeavesTheTextBeforeTheRegion) {
  MemoryPlatform os;
  Session s(os);
  defineMacro(s.program.macros, "NAME", "X");
  std::string text = "NAME,,NAME NAME\n";
  expandMacros(s, text, 6);
  EXPECT_EQ(text, "NAME,,X X\n");
}

// A report shows the line under expansion as it stood before the use.
TEST(ExpandMacros, ReportsShowTheLineAsItStands) {
  MemoryPlatform os;
  Session s(os);
  defineMacro(s.program.macros, "E", "($2)");
  s.line.lineBuffer = "E[a]  E[b]\n";
  expandMacros(s, s.line.lineBuffer);
  EXPECT_EQ(s.line.lineBuffer, "()  ()\n");
  EXPECT_EQ(os.errorText, report("No parameter given", "E[a]  E[b]\n") +
                              report("No parameter given", "()  E[b]\n"));
}

TEST(SubstituteUse, ReplacesOneUse) {
  struct Case {
    std::string text;
    size_t position;
    std::string name;
    std::string body;
    bool overtype;
    std::string expected;
  };
  const Case cases[] = {
      {"a NAME b", 2, "NAME", "X", false, "a X b"},
      {"a NAME b", 2, "NAME", "X", true, "a X    b"},
      {"a NAME NAME", 7, "NAME", "", false, "a NAME "},
      {"a NAME NAME", 7, "NAME", "", true, "a NAME     "},
      {"F [1,,2] x", 0, "F", "$2$1", false, "21 x"},
      {"F [1,,2] x", 0, "F", "$2$1", true, "21[1,,2] x"},
  };
  for (const Case& c : cases) {
    MemoryPlatform os;
    Session s(os);
    s.program.directives.overtypeMode = c.overtype;
    std::string result;
    substituteUse(s, result, c.text, c.position, c.name, c.body);
    EXPECT_EQ(result, c.expected) << c.text << " " << c.overtype;
    EXPECT_EQ(os.errorText, "");
  }
}

// Expansion as the rules state it: every macro in name order over the whole
// text, one use at a time through substituteUse. A line longer than the
// bound is cut to it first, and after each use what would reach beyond it
// is cut from the end of the rest and then of the expansion, keeping the
// line end; the first cut is reported.
void expandByTheRules(Session& s, std::string& text) {
  const MacroTable& table = s.program.macros;
  const size_t bound = s.program.limits.expandedLine;
  bool& reported = s.scratch.macro.cutReported;  // shared with the bound on an expansion
  reported = false;
  auto noteCut = [&] {
    if (!reported) reportError(s, ErrorCategory::Macro, msg::kExpansionCut);
    reported = true;
  };
  if (text.size() > bound) {
    const bool lineEnd = text.back() == '\n';
    text.resize(bound - (lineEnd ? 1 : 0));
    if (lineEnd) text.push_back('\n');
    noteCut();
  }
  // Each macro in ascending order of the names, bytes compared as unsigned values.
  std::vector<const MacroEntry*> ascending;
  for (const MacroEntry& macro : table.entries) ascending.push_back(&macro);
  std::sort(ascending.begin(), ascending.end(),
            [](const MacroEntry* a, const MacroEntry* b) { return a->name < b->name; });
  for (const MacroEntry* entry : ascending) {
    const MacroEntry& macro = *entry;
    size_t position = 0;
    while (position < text.size()) {
      long at = findText(std::string_view(text).substr(position), macro.name);
      if (at < 0) break;
      std::string result;
      substituteUse(s, result, std::string_view(text).substr(position), at, macro.name, macro.body);
      std::string expansion = s.scratch.macro.expansion;
      const size_t use = position + static_cast<size_t>(at);
      const size_t replaced = text.size() - position - result.size() + expansion.size();
      std::string rest = text.substr(use + replaced);
      const bool lineEnd = text.back() == '\n';
      const size_t total = use + expansion.size() + rest.size();
      if (total > bound) {
        noteCut();
        size_t excess = total - (bound - (lineEnd ? 1 : 0));
        const size_t fromRest = std::min(excess, rest.size());
        rest.resize(rest.size() - fromRest);
        excess -= fromRest;
        expansion.resize(expansion.size() - std::min(excess, expansion.size()));
        if (lineEnd) rest.push_back('\n');
      }
      text = text.substr(0, use) + expansion + rest;
      position = use + macro.body.size();
    }
  }
}

// Random macros over a small alphabet, so that names overlap, bodies bring in
// other names, and parameters and lists occur: the indexed expansion must
// give the same text and the same reports as the rules. Long texts hold many
// uses of each name, which the searches after the first use must all find,
// and a low bound cuts lines at every step of an expansion. Bodies of
// letters that no name holds leave the uses of the names after them where
// they stood from the end of the text.
TEST(ExpandMacros, AgreesWithTheRulesOnRandomTexts) {
  struct Shape {
    int rounds;
    size_t macros;  // at most
    size_t pieces;  // of the text, at most
    size_t bound;
    std::string_view bodyAlphabet;
  };
  const Shape shapes[] = {
      {3000, 6, 8, kMaxExpandedLine, "abAB$12 [],x"},
      {1500, 10, 40, kMaxExpandedLine, "abAB$12 [],x"},
      {1500, 6, 16, 24, "abAB$12 [],x"},
      {1500, 10, 40, kMaxExpandedLine, "xy ,[]"},
  };
  std::mt19937 random(12345);
  auto pick = [&](std::string_view alphabet, size_t length) {
    std::string text;
    for (size_t i = 0; i < length; ++i) text.push_back(alphabet[random() % alphabet.size()]);
    return text;
  };
  for (const Shape& shape : shapes) {
    const Limits limits{.expandedLine = shape.bound};
    for (int round = 0; round < shape.rounds; ++round) {
      MemoryPlatform expectedOs;
      MemoryPlatform actualOs;
      Session expected(expectedOs, limits);
      Session actual(actualOs, limits);
      bool overtype = random() % 3 == 0;
      expected.program.directives.overtypeMode = overtype;
      actual.program.directives.overtypeMode = overtype;
      int count = 1 + static_cast<int>(random() % shape.macros);
      std::vector<std::string> names;
      for (int i = 0; i < count; ++i) {
        // Now and then a name longer than the index's depth.
        size_t length = random() % 8 == 0 ? 15 + random() % 4 : 1 + random() % 3;
        names.push_back(pick("abAB", length));
        std::string body = pick(shape.bodyAlphabet, random() % 7);
        if (random() % 4 == 0) body += names[random() % names.size()];
        defineMacro(expected.program.macros, names.back(), body);
        defineMacro(actual.program.macros, names.back(), body);
      }
      std::string text;
      for (size_t pieces = random() % shape.pieces; pieces > 0; --pieces) {
        text += random() % 2 ? names[random() % names.size()] : pick("abAB [],x\t", random() % 5);
      }
      if (random() % 2) text.push_back('\n');
      std::string want = text;
      std::string got = text;
      expandByTheRules(expected, want);
      expandMacros(actual, got);
      ASSERT_EQ(got, want) << "bound " << shape.bound << " round " << round << " text " << text;
      ASSERT_EQ(actualOs.errorText, expectedOs.errorText)
          << "bound " << shape.bound << " round " << round << " text " << text;
    }
  }
}

// Names that a replacement makes where a name that begins before the body
// ends on its first byte, goes on through its first two, or through a body
// of one byte; and names that only the filling out of a short expansion in
// overtype mode, or the line end put back after a cut, makes, though no
// name overlaps the body.
TEST(ExpandMacros, FindsEveryNameAReplacementMakes) {
  struct Case {
    Definitions macros;
    bool overtype;
    size_t bound;
    std::string text;
  };
  const Case cases[] = {
      {{{"Q", "bz"}, {"ab", "!"}}, false, kMaxExpandedLine, "aQ\n"},
      {{{"Q", "bcz"}, {"abc", "!"}}, false, kMaxExpandedLine, "aQ\n"},
      {{{"Q", "b"}, {"abc", "!"}}, false, kMaxExpandedLine, "aQc\n"},
      {{{"\x01\x01", "x"}, {" q", "!"}}, true, kMaxExpandedLine, "\x01\x01q\n"},
      {{{"A", "xx"}, {"b\n", "!"}}, false, 4, "Abc\n"},
  };
  for (const Case& c : cases) {
    MemoryPlatform expectedOs;
    MemoryPlatform actualOs;
    const Limits limits{.expandedLine = c.bound};
    Session expected(expectedOs, limits);
    Session actual(actualOs, limits);
    for (Session* s : {&expected, &actual}) {
      for (const auto& [name, body] : c.macros) defineMacro(s->program.macros, name, body);
      s->program.directives.overtypeMode = c.overtype;
    }
    std::string want = c.text;
    std::string got = c.text;
    expandByTheRules(expected, want);
    expandMacros(actual, got);
    EXPECT_NE(want.find('!'), std::string::npos) << "the second name is formed and replaced";
    EXPECT_EQ(got, want);
    EXPECT_EQ(actualOs.errorText, expectedOs.errorText);
  }
}

// Uses whose expansion is searched again for the same name, the second one
// taking its arguments from the text after the first: a higher name that
// only the second forms must still be found.
TEST(ExpandMacros, FindsNamesThatALaterUseInsideAnExpansionForms) {
  MemoryPlatform expectedOs;
  MemoryPlatform actualOs;
  Session expected(expectedOs);
  Session actual(actualOs);
  for (Session* s : {&expected, &actual}) {
    defineMacro(s->program.macros, "A", "$1");
    defineMacro(s->program.macros, "pq", "Z");
  }
  std::string want = "A [xxA] [zzzp]q\n";
  std::string got = want;
  expandByTheRules(expected, want);
  expandMacros(actual, got);
  EXPECT_EQ(want, "xxzzzZ\n");
  EXPECT_EQ(got, want);
}

// A chain of macros that doubles the line each time stops at the bound,
// keeps the line end and reports the cut once.
TEST(ExpandMacros, GrowthIsBounded) {
  MemoryPlatform os;
  Session s(os);
  char name[8];
  char next[8];
  for (int i = 0; i < 30; ++i) {
    std::snprintf(name, sizeof name, "M%02d", i);
    std::snprintf(next, sizeof next, "M%02d", i + 1);
    defineMacro(s.program.macros, name, std::string(next) + next);
  }
  std::string text = "M00\n";
  expandMacros(s, text);
  ASSERT_EQ(text.size(), kMaxExpandedLine);
  EXPECT_EQ(text.back(), '\n');
  EXPECT_EQ(text.substr(0, 8), "M30M30M3");
  EXPECT_EQ(os.errorText, report("Expanded line too long, cut to 65536 characters"));

  // Arguments multiplied by the body are bounded the same way.
  MemoryPlatform os2;
  Session s2(os2);
  std::string refs;
  for (int i = 0; i < 2000; ++i) refs += "$1";
  defineMacro(s2.program.macros, "D", refs);
  std::string line = "D[" + std::string(10000, 'x') + "] end\n";
  expandMacros(s2, line);
  EXPECT_EQ(line.size(), kMaxExpandedLine);
  EXPECT_EQ(line.back(), '\n');
  EXPECT_EQ(line.find_first_not_of('x'), kMaxExpandedLine - 1);
  EXPECT_EQ(os2.errorText, report("Expanded line too long, cut to 65536 characters"));
}

}  // namespace
}  // namespace vantorell
