// Directives used against the program: files that include themselves,
// repetitions of inclusions, macros that double their text, devices and
// bytes of every value in answers and included files.
#include <gtest/gtest.h>

#include <string>

#include "memory_run.h"

namespace vantorell::hardening {
namespace {

using namespace std::string_literals;

const std::string kNotFound = "Macro Error:-\n#include file not found\non line:-\n";
const std::string kTooDeep = "Macro Error:-\n#include nested too deeply\non line:-\n";
const std::string kTooMany =
    "Macro Error:-\nToo many #include and #repeat directives, the rest ignored\non line:-\n";

size_t count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

MemoryRun runWithFiles(const std::string& templateText,
                       const std::map<std::string, std::string>& files) {
  MemoryRunSetup setup;
  setup.templateText = templateText;
  setup.files = files;
  return runInMemory(setup);
}

TEST(SelfInclusion, EndsAtTheNestingBound) {
  const std::pair<std::map<std::string, std::string>, std::string> cases[] = {
      {{{"self.txt", "#include self.txt\nx\n"}}, "self.txt"},
      {{{"self.txt", "#include other.txt\nx\n"}, {"other.txt", "#include self.txt\nx\n"}},
       "other.txt"},
  };
  for (const auto& [files, innermost] : cases) {
    MemoryRun run = runWithFiles("#include self.txt\nend\n", files);
    EXPECT_EQ(run.status, 0);
    std::string expected;
    for (int i = 0; i < kMaxDirectiveNesting; ++i) expected += "x\n";
    EXPECT_EQ(run.output(), expected + "end\n");
    // The innermost file that may still include is other.txt in the second case.
    EXPECT_EQ(run.errors(), kTooDeep + "#include self.txt\nvantorell: " + innermost +
                                ":1: Macro: #include nested too deeply\n" +
                                "vantorell: 1 report (1 Macro)\n");
  }
}

// Nesting alone bounds the depth, not the work: each of these files would be
// read a number of times exponential in the nesting bound.
TEST(SelfInclusion, ThatBranchesIsCutOffWithOneReport) {
  const std::string branching[] = {
      "#include self.txt\n#include self.txt\nx\n",
      "#repeat #include self.txt,,100\nx\n",
      "#repeat #include self.txt,,2\n",
  };
  for (const std::string& self : branching) {
    MemoryRun run = runWithFiles("#include self.txt\nend\n", {{"self.txt", self}});
    EXPECT_EQ(run.status, 0) << self;
    EXPECT_EQ(count(run.errors(), kTooMany), 1u) << self;
    EXPECT_TRUE(run.output().ends_with("end\n")) << self;
    EXPECT_LE(count(run.output(), "x\n"), size_t{kMaxProducingDirectives}) << self;
  }
}

TEST(SelfInclusion, EveryRunOfARepeatedSeriesHasItsOwnBound) {
  MemoryRunSetup setup;
  setup.templateText = "#input A,,answer\n#include self.txt\n";
  setup.files = {{"self.txt", "#include self.txt\n#include self.txt\n"}};
  setup.standardInput = "1\n2\n";
  setup.options = {"-M"};
  MemoryRun run = runInMemory(setup);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(count(run.errors(), kTooMany), 3u);  // two answers, and the run that meets the end
}

// Lowered so that the bound is met in a few lines; the program's own is
// 256 MiB.
TEST(ProducedText, EndsTheRunsRepeatsAndInclusionsWithOneReport) {
  MemoryRunSetup setup;
  setup.limits.producedText = 100;
  setup.templateText = "#repeat 123456789,,100\n#include inc.txt\nend\n";
  setup.files = {{"inc.txt", "a\n"}};
  MemoryRun run = runInMemory(setup);
  EXPECT_EQ(run.status, 0);
  std::string expected;
  for (int i = 0; i < 10; ++i) expected += "123456789\n";
  EXPECT_EQ(run.output(), expected + "end\n");
  EXPECT_EQ(run.errors(),
            "Macro Error:-\nToo much text from #include and #repeat, the rest ignored\n"
            "on line:-\n#repeat 123456789,,100\n"
            "vantorell: in.txt:1: Macro: Too much text from #include and #repeat, the rest "
            "ignored\nvantorell: 1 report (1 Macro)\n");

  // The line that reaches the bound is written whole, and every document
  // run of a series has a bound of its own. The count part ("2\n") counts.
  setup.templateText = "#input A,,answer\n#repeat A,,2\n";
  setup.limits.producedText = 5;
  setup.standardInput = "abcdefgh\nxy\n";
  setup.options = {"-M"};
  run = runInMemory(setup);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(count(run.errors(), "Macro Error:-\nToo much text"), 2u);
  EXPECT_EQ(count(run.errors(), "vantorell: in.txt:2: Macro: Too much text"), 2u);
  EXPECT_EQ(run.output(), "abcdefgh\nxy\n\n\n");
}

// Lines that are obeyed rather than written count as well: a repeated
// directive costs its expansion even when it writes nothing.
TEST(ProducedText, CountsTheDirectivesItObeys) {
  MemoryRunSetup setup;
  setup.limits.producedText = 100;
  // "100\n" is 4 characters, each "#announce 12345678\n" 19: the sixth reaches 100.
  setup.templateText = "#repeat #announce 12345678,,100\n";
  MemoryRun run = runInMemory(setup);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(count(run.os->consoleText(), "12345678"), 6u);
  EXPECT_EQ(count(run.errors(), "Macro Error:-\nToo much text"), 1u);
  EXPECT_EQ(count(run.errors(), "vantorell: in.txt:1: Macro: Too much text"), 1u);
}

// A directive that macros make in the count of a #repeat can have a name
// longer than any template line holds; such a definition is refused.
TEST(MacroNames, LongerThanALinePieceAreRefused) {
  for (int extra : {9, 10}) {  // 590 + 9 characters are accepted, 600 refused
    MemoryRun run =
        runInMemory("#define Q,,yyyyyyyyyy\n#define L,,#define " + std::string(59, 'Q') +
                    std::string(extra, 'z') + ",,body\n#repeat x,,L\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(count(run.errors(), "Macro Error:-\nMacro name too long, not defined"),
              extra == 9 ? 0u : 1u)
        << extra;
    EXPECT_EQ(count(run.errors(), "vantorell: in.txt:3: Macro: Macro name too long, not defined"),
              extra == 9 ? 0u : 1u)
        << extra;
  }
}

TEST(Repeat, OfAnInclusion) {
  MemoryRun run = runWithFiles("#repeat #include inc.txt,,3\nend\n", {{"inc.txt", "a\nb\n"}});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output(), "a\nb\na\nb\na\nb\nend\n");
  EXPECT_EQ(run.errors(), "");
}

TEST(Repeat, CountsOfAnySize) {
  struct Case {
    std::string count;
    size_t lines;
  };
  const Case cases[] = {
      {"99999999999999999999999999", 100},
      {"-99999999999999999999", 0},
      {" \t+7", 7},
      {"", 0},
      {"100000", 100},
  };
  for (const Case& c : cases) {
    MemoryRun run = runInMemory("#repeat x,," + c.count + "\n");
    EXPECT_EQ(run.status, 0) << c.count;
    EXPECT_EQ(count(run.output(), "x\n"), c.lines) << c.count;
  }
}

// Each definition doubles the body of the one before; after sixteen of them
// the body would pass the bound on a line, after forty a terabyte.
TEST(MacroGrowth, DoublingBodiesAreCutWithAReport) {
  // Names of one length, so that none is found inside another.
  auto name = [](int i) { return std::string("Q").append(std::to_string(100 + i)); };
  std::string text = "#define Q100,,xx\n";
  for (int i = 1; i < 40; ++i) {
    text.append("#define ").append(name(i)).append(",,").append(name(i - 1)).append(name(i - 1));
    text.append("\n");
  }
  text.append(name(39)).append("\n");
  MemoryRun run = runInMemory(text);
  EXPECT_EQ(run.status, 0);
  const std::string& out = run.output();
  ASSERT_TRUE(out.ends_with("\n"));
  EXPECT_GT(out.size(), kMaxExpandedLine / 2);
  EXPECT_LE(out.size(), size_t{kMaxExpandedLine});
  EXPECT_EQ(out.find_first_not_of('x'), out.size() - 1);
  EXPECT_NE(run.errors().find("Expanded line too long"), std::string::npos);
}

TEST(MacroGrowth, ManyUsesOfALongBodyOnOneLine) {
  // A template line holds at most 599 characters, but a line of 100 uses of
  // a macro of 100 uses of a 500-character macro asks for five megabytes.
  const std::string hundred(100, 'W');
  MemoryRun run = runInMemory("#define W,," + std::string(500, 'b') + "\n#define V,," + hundred +
                              "\n" + std::string(100, 'V') + "\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output(), std::string(kMaxExpandedLine - 1, 'b') + "\n");
  EXPECT_EQ(count(run.errors(), "Macro Error:-\nExpanded line too long"), 1u);
  EXPECT_EQ(count(run.errors(), "vantorell: in.txt:3: Macro: Expanded line too long"), 1u);
}

TEST(HostileBytes, InAnswersDefinitionsAndIncludedFiles) {
  std::string everyByte;
  for (int c = 0; c < 256; ++c) {
    if (c != '\n' && c != 0x1a) everyByte.push_back(static_cast<char>(c));
  }
  everyByte += "\n";
  // The macro names hold a pair of bytes out of ascending order, so they
  // are not found in the line of every byte.
  MemoryRunSetup setup;
  setup.templateText = "#input ZA,,Name\nZA\n#define \0D,,b\0dy\n\0D\n#include inc.txt\n"s;
  setup.standardInput = "a\0b\xff\x80\n"s;
  setup.files = {{"inc.txt", everyByte}};
  MemoryRun run = runInMemory(setup);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output(), "a\0b\xff\x80\nb\0dy\n"s + everyByte);
  EXPECT_EQ(run.errors(), "");
}

TEST(Announce, EscapesOfAnyLength) {
  MemoryRun run = runInMemory("#announce a\\99999999999999999999xb\\\n");
  EXPECT_EQ(run.status, 0);
  const std::string console = run.os->consoleText();
  EXPECT_TRUE(console.ends_with(std::string("a\xff"
                                            "b",
                                            3) +
                                std::string(1, '\0')))
      << console;
}

TEST(Devices, IncludeReadsOnlyThePlatformsDevices) {
  MemoryRunSetup setup;
  setup.templateText = "#include AUX:\n#include CON:\n#include PRN:\nend\n";
  setup.standardInput = "typed\n";
  setup.serialIn = "from the port\n";
  MemoryRun run = runInMemory(setup);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output(), "from the port\ntyped\nend\n");
  EXPECT_EQ(run.errors(), kNotFound + "#include PRN:\n" +  // the printer cannot be read
                              "vantorell: in.txt:3: Macro: #include file not found\n" +
                              "vantorell: 1 report (1 Macro)\n");
}

// Under --safe a template in a folder includes the files of that folder only;
// names are still taken from the current folder, as without --safe.
TEST(Safe, IncludesOnlyTheTemplatesFolder) {
  const std::string message =
      "#include refused by --safe: only files in the template's folder and CON: may be included";
  const std::string refused = "Macro Error:-\n" + message + "\non line:-\n";
  struct Case {
    std::string include;
    std::string output;  // of the safe run; empty: the include is refused
  };
  const Case cases[] = {
      {"letters/part.txt", "part\n"},      {"letters/deeper/more.txt", "more\n"},
      {"./letters/part.txt", "part\n"},    {"other/secret.txt", ""},
      {"letters/../other/secret.txt", ""}, {"letters/../letters/part.txt", ""},
      {"/letters/part.txt", ""},           {"AUX:", ""},
  };
  for (const Case& c : cases) {
    MemoryRunSetup setup;
    setup.files = {{"letters/t.txt", "#include " + c.include + "\nend\n"},
                   {"letters/part.txt", "part\n"},
                   {"letters/deeper/more.txt", "more\n"},
                   {"other/secret.txt", "secret\n"}};
    setup.serialIn = "from the port\n";
    setup.options = {"--safe", "letters/t.txt"};
    MemoryRun run = runInMemory(setup);
    EXPECT_EQ(run.status, 0) << c.include;
    EXPECT_EQ(run.output(), c.output + "end\n") << c.include;
    EXPECT_EQ(run.errors(), c.output.empty() ? refused + "#include " + c.include +
                                                   "\nvantorell: letters/t.txt:1: Macro: " +
                                                   message + "\nvantorell: 1 report (1 Macro)\n"
                                             : "")
        << c.include;
  }
}

}  // namespace
}  // namespace vantorell::hardening
