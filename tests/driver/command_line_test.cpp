/*
 * Feeds argument lists to parseCommandLine and environment values to readEnvironment, then
 * compares the resulting action, names and options with fixed expectations. A MemoryPlatform
 * supplies the files and variables, so a test decides what exists by filling its maps. Three tests
 * run tables of cases, with a new platform for each row so that nothing carries over. The prefix
 * table first passes the parsed line through outcome, which flattens it into one string. The seed
 * is where the two functions meet: readEnvironment only supplies one when the options hold none
 * yet.
 */
#include "driver/command_line.h"

#include <gtest/gtest.h>

#include "core/memory_platform.h"

namespace vantorell {
namespace {

using Action = CommandLine::Action;

// One row of the first table: the arguments and what parsing them must give. In rows that expect
// Action::Usage the fields after action are mere fillers and are not compared.
struct ParseCase {
  std::vector<std::string> arguments;
  Action action;
  std::string inputName;
  // The last name after the input: "t.txt a b" gives "b", and a lone "t.txt" leaves it empty.
  std::string outputName;
  // Expected options.repeat, which -M and --answers=a.csv turn on. After "--", -M is a plain name
  // and leaves it false.
  bool repeat;
};

TEST(CommandLine, NamesOptionsAndLongOptions) {
  const ParseCase cases[] = {
      {{"t.txt", "o.txt"}, Action::Run, "t.txt", "o.txt", false},
      {{"-xM", "t.txt", "a", "b"}, Action::Run, "t.txt", "b", true},
      {{"-m", "t.txt"}, Action::Run, "t.txt", "", false},
      {{"t.txt", "--", "-M", "my-out"}, Action::Run, "t.txt", "my-out", false},
      {{"--answers=a.csv", "t.txt"}, Action::Run, "t.txt", "", true},
      {{"--seed", "42", "t.txt"}, Action::Run, "t.txt", "", false},
      {{"--help", "t.txt"}, Action::Help, "t.txt", "", false},
      {{"--", "--help"}, Action::Run, "--help", "", false},
      {{"--version"}, Action::Version, "", "", false},
      {{"--bogus", "--help"}, Action::Usage, "", "", false},
      {{"--quiet=yes"}, Action::Usage, "", "", false},
      {{"--help=me"}, Action::Usage, "", "", false},
      {{"--version=2"}, Action::Usage, "", "", false},
      {{"--seed"}, Action::Usage, "", "", false},
      {{"--seed=-1"}, Action::Usage, "", "", false},
      {{"--seed=8640000"}, Action::Usage, "", "", false},
      {{"--seed=12x"}, Action::Usage, "", "", false},
      {{"--answers-separator=;;"}, Action::Usage, "", "", false},
  };
  for (const ParseCase& c : cases) {
    MemoryPlatform os;
    CommandLine line = parseCommandLine(os, c.arguments);
    // Labels failures with the row's first argument, so a row needs at least one: front() of an
    // empty vector is undefined.
    SCOPED_TRACE(c.arguments.front());
    EXPECT_EQ(line.action, c.action);
    // A refused line only has to carry some message here; the exact wordings are pinned in the
    // prefix test.
    if (c.action == Action::Usage) {
      EXPECT_FALSE(line.usageMessage.empty());
      continue;
    }
    EXPECT_EQ(line.inputName, c.inputName);
    EXPECT_EQ(line.outputName, c.outputName);
    EXPECT_EQ(line.options.repeat, c.repeat);
  }
}

TEST(CommandLine, ValuesOfLongOptions) {
  MemoryPlatform os;
  CommandLine line =
      parseCommandLine(os, {"--seed=8639999", "--quiet", "--strict", "--safe", "--codepage=850",
                            "--answers", "-", "--answers-separator=tab"});
  ASSERT_EQ(line.action, Action::Run);
  // The largest seed accepted: a day has 24 * 60 * 60 * 100 = 8640000 hundredths of a second,
  // counted from 0.
  EXPECT_EQ(line.options.seed, 8639999);
  EXPECT_TRUE(line.options.quiet && line.options.strict && line.options.safe);
  EXPECT_EQ(line.options.codepage, "850");
  // The dash is consumed as the value of --answers, not as an input name, which is why inputGiven
  // stays false below.
  EXPECT_EQ(line.options.answersFile, "-");
  EXPECT_EQ(line.options.answersSeparator, '\t');
  EXPECT_FALSE(line.inputGiven);
}

// What a command line set, in a few words, or the message that refused it.
std::string outcome(const CommandLine& line) {
  // A refusal yields its message alone, whatever options were set before it.
  if (line.action == Action::Usage) return line.usageMessage;
  const Options& o = line.options;
  std::string text;
  if (line.action == Action::Help) text += " help";
  if (line.action == Action::Version) text += " version";
  if (o.quiet) text += " quiet";
  if (o.strict) text += " strict";
  if (o.safe) text += " safe";
  // Tests whether a seed is present, not its value, so a seed of 0 would still be shown.
  if (o.seed) text += " seed=" + std::to_string(*o.seed);
  if (!o.codepage.empty()) text += " codepage=" + o.codepage;
  if (!o.answersFile.empty()) text += " answers=" + o.answersFile;
  // A comma counts as the default and is left out, even if it was given explicitly.
  if (o.answersSeparator != ',') text += std::string(" separator=") + o.answersSeparator;
  if (line.inputGiven) text += " input=" + line.inputName;
  // Each piece starts with a space, so " quiet strict" becomes "quiet strict". The empty case is
  // kept apart because substr(1) on an empty string throws.
  return text.empty() ? text : text.substr(1);
}

TEST(CommandLine, LongOptionsTakeAnyUnambiguousPrefix) {
  const struct {
    std::vector<std::string> arguments;
    std::string outcome;
  } cases[] = {
      // A prefix that one option alone begins with stands for it.
      {{"--qui"}, "quiet"},
      {{"--q", "--st", "--sa"}, "quiet strict safe"},
      {{"--cod=850"}, "codepage=850"},
      {{"--co", "850"}, "codepage=850"},
      {{"--se=42", "t.txt"}, "seed=42 input=t.txt"},
      {{"--h"}, "help"},
      {{"--vers"}, "version"},
      {{"--answers-s=;"}, "separator=;"},
      // A whole name wins over the longer names it begins.
      {{"--answers=a.csv"}, "answers=a.csv"},
      {{"--answers", "a.csv"}, "answers=a.csv"},
      {{"--answers-separator", "tab"}, "separator=\t"},
      // A prefix of several is refused, listing them in the order of --help.
      {{"--ans=a.csv"},
       "option '--ans' is ambiguous; possibilities: '--answers' '--answers-separator'"},
      {{"--answer", "a.csv"},
       "option '--answer' is ambiguous; possibilities: '--answers' '--answers-separator'"},
      {{"--s"}, "option '--s' is ambiguous; possibilities: '--safe' '--seed' '--strict'"},
      {{"--c", "850"}, "option '--c' is ambiguous; possibilities: '--check' '--codepage'"},
      {{"--a"}, "option '--a' is ambiguous; possibilities: '--answers' '--answers-separator'"},
      // Messages about a value name the whole option.
      {{"--qu=1"}, "option '--quiet' doesn't allow an argument"},
      {{"--h=x"}, "option '--help' doesn't allow an argument"},
      {{"--see"}, "option '--seed' requires an argument"},
      {{"--se=9000000"}, "invalid seed '9000000': give a whole number from 0 to 8639999"},
      // What no option begins with, or what is longer than every name.
      {{"--bogus"}, "unrecognized option '--bogus'"},
      {{"--quieter"}, "unrecognized option '--quieter'"},
      {{"--answers-separators=;"}, "unrecognized option '--answers-separators'"},
      {{"--=x"}, "unrecognized option '--'"},
      {{"---quiet"}, "unrecognized option '---quiet'"},
      // -M and "--" are not long options, so no prefix reaches them.
      {{"--M"}, "unrecognized option '--M'"},
  };
  for (const auto& c : cases) {
    MemoryPlatform os;
    CommandLine line = parseCommandLine(os, c.arguments);
    EXPECT_EQ(outcome(line), c.outcome) << c.arguments.front();
  }
}

// The name is noted because it holds a dash and is a key in files; its content plays no part. The
// -M beside it is not noted, and x-y, coming after "--", is simply the output name.
TEST(CommandLine, NameHoldingADashThatExistsIsNoted) {
  MemoryPlatform os;
  os.files["my-letters.txt"] = "";
  CommandLine line = parseCommandLine(os, {"t.txt", "my-letters.txt", "-M", "--", "x-y"});
  EXPECT_EQ(line.namesTakenAsOptions, std::vector<std::string>{"my-letters.txt"});
  EXPECT_EQ(line.outputName, "x-y");
}

// The seed is the seconds since midnight times 100: 86461 % 86400 = 61, which gives 6100. The
// value 2^64 would wrap to 0 in 64-bit arithmetic, and its row expects 2521600 instead.
TEST(CommandLine, SourceDateEpochSeedsByItsTimeOfDay) {
  struct {
    const char* epoch;
    // Empty where the text is not made of digits alone, including a sign, a trailing space or no
    // text: the seed then stays unset.
    std::optional<int32_t> seed;
  } cases[] = {
      {"0", 0},
      {"86461", 6100},          // 00:01:01 the next day
      {"1766534400", 0},        // a midnight in UTC
      {"1766577754", 4335400},  // 12:02:34 UTC
      // Only the seconds modulo a day matter, so no number is too long.
      {"99999999999999999999", 3519900},  // 09:46:39
      {"18446744073709551616", 2521600},  // 2^64 seconds: 07:00:16
      {"000000000000000000000000000000086461", 6100},
      {"soon", std::nullopt},
      {"-5", std::nullopt},
      {"+5", std::nullopt},
      {"12 ", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    MemoryPlatform os;
    os.variables["SOURCE_DATE_EPOCH"] = c.epoch;
    // Starts without a seed in each round, since one left from an earlier row would be kept.
    Options options;
    readEnvironment(os, options);
    EXPECT_EQ(options.seed, c.seed) << c.epoch;
  }
  MemoryPlatform os;
  os.variables["SOURCE_DATE_EPOCH"] = "86461";
  Options given;
  // Set before the environment is read, as the order matters: without it, 86461 would yield 6100.
  given.seed = 7;
  readEnvironment(os, given);
  EXPECT_EQ(given.seed, 7);  // --seed wins
}

}  // namespace
}  // namespace vantorell
