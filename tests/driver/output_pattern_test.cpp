#include "driver/output_pattern.h"

#include <gtest/gtest.h>

namespace vantorell {
namespace {

// The name a pattern gives document number with these answers; the reason
// when the pattern is refused, "missing NAME" when an answer is missing.
std::string nameOf(std::string_view pattern, size_t number, const TakenAnswers& answers) {
  std::string why;
  std::optional<OutputPattern> parsed = parseOutputPattern(pattern, why);
  if (!parsed) return "refused: " + why;
  std::string missing;
  std::optional<std::string> name = composeFileName(*parsed, number, answers, missing);
  if (!name) return "missing " + missing;
  return parsed->folder + *name;
}

TEST(OutputPattern, NumbersAndAnswers) {
  const TakenAnswers answers = {{"NAME", "Ann"}, {"TOWN", "Rome"}, {"NAME", "Bob"}, {"n:x", "y"}};
  struct Case {
    std::string pattern;
    size_t number;
    std::string name;
  };
  const Case cases[] = {
      {"{n}.txt", 7, "7.txt"},
      {"{n:3}.txt", 7, "007.txt"},
      {"{n:3}.txt", 1234, "1234.txt"},  // a wider number is not cut
      {"{n:1}", 12, "12"},
      {"sent/{n:2}-{n}", 5, "sent/05-5"},
      {"a/b/{NAME}.txt", 1, "a/b/Bob.txt"},  // the last answer for a name asked twice
      {"/tmp/{TOWN} {NAME}", 1, "/tmp/Rome Bob"},
      {"../{TOWN}", 1, "../Rome"},  // the folder is the pattern's, as written
      {"{NOBODY}.txt", 1, "missing NOBODY"},
      {"{n:x}", 1, "refused: '{n:x}' is no padding: give {n:W}, W from 1 to 20"},
      {"{n:0}", 1, "refused: '{n:0}' is no padding: give {n:W}, W from 1 to 20"},
      {"{n:21}", 1, "refused: '{n:21}' is no padding: give {n:W}, W from 1 to 20"},
      {"{n:-3}", 1, "refused: '{n:-3}' is no padding: give {n:W}, W from 1 to 20"},
      {"{n:}", 1, "refused: '{n:}' is no padding: give {n:W}, W from 1 to 20"},
      {"{}.txt", 1, "refused: '{}' names nothing"},
      {"{n.txt", 1, "refused: a '{' that is never closed"},
      {"{n{NAME}}", 1, "refused: a '{' that is never closed"},
      {"n}.txt", 1, "refused: a '}' that closes no '{'"},
      {"{n}/x.txt", 1, "refused: a '/' after a placeholder: the folder must be named in full"},
      {"{A/B}", 1, "refused: a '/' after a placeholder: the folder must be named in full"},
      {"letter.txt", 1,
       "refused: no {n} or {NAME} in the file name: every document would get the same name"},
      {"sent/", 1,
       "refused: no {n} or {NAME} in the file name: every document would get the same name"},
  };
  for (const Case& c : cases) EXPECT_EQ(nameOf(c.pattern, c.number, answers), c.name) << c.pattern;
}

// No answer leads out of the folder, names a hidden file or reads as an option.
TEST(OutputPattern, AnswersMadeSafe) {
  struct Case {
    std::string answer;
    std::string name;
  };
  const Case cases[] = {
      {"Ann", "Ann"},
      {"", "_"},
      {"a/b", "a_b"},
      {"/etc/passwd", "_etc_passwd"},
      {"..", "_."},
      {"../../x", "_._.._x"},
      {".hidden", "_hidden"},
      {"-rf", "_rf"},
      {"a-b.c", "a-b.c"},  // only at the start
      {"two\nlines", "two_lines"},
      {"cr\r\n", "cr__"},
      {std::string("n\0ul", 4), "n_ul"},
      {"tab\there", "tab_here"},
      {"del\x7f", "del_"},
      {"Zo\xc3\xab", "Zo\xc3\xab"},  // bytes past ASCII stay, in UTF-8 or a code page
      {"Zo\x89", "Zo\x89"},
      {"C:\\x", "C:\\x"},
  };
  for (const Case& c : cases) {
    std::string name = "to-";
    appendSafeAnswer(name, c.answer);
    EXPECT_EQ(name, "to-" + c.name) << c.answer;
  }
}

// Windows names hold none of \ : * ? " < > |, and '\' separates folders there.
TEST(OutputPattern, WindowsNamesMadeSafe) {
  const std::pair<std::string, std::string> cases[] = {
      {"a\\b", "a_b"},    {"..\\..\\x", "_._.._x"},   {"C:x", "C_x"},
      {"what?", "what_"}, {"<b>|\"q\"*", "_b___q__"}, {"Zo\xc3\xab", "Zo\xc3\xab"},
  };
  for (const auto& [answer, safe] : cases) {
    std::string name;
    appendSafeAnswer(name, answer, kWindowsUnsafe);
    EXPECT_EQ(name, safe) << answer;
  }
}

}  // namespace
}  // namespace vantorell
