/*
 * Checks the text helpers through inputs with known results: a substring search that does not back
 * up, in-place caret translation, upper-casing and narrowing a double to 16 bits. The tests share
 * no state, and a failed EXPECT lets the remaining rows run.
 */
#include "core/text.h"

#include <gtest/gtest.h>

#include <string>

namespace vantorell {
namespace {

TEST(FindText, ForwardScanNeverBacksUp) {
  struct Case {
    std::string text;
    std::string pattern;
    long expected;
  };
  // An empty pattern is not found, unlike with std::string::find. In "ababb" the mismatch at 2
  // must be tried again as a start, or "abb" there would be missed.
  const Case cases[] = {
      {",,,", ",,", 0},
      {"abc", "", -1},
      {"", "a", -1},
      {"aaab", "aab", -1},  // the occurrence starts inside a failed partial match
      {"aab", "aab", 0},
      {"xaab", "ab", 2},
      {"a aab", "aab", 2},
      {"abab", "abb", -1},
      {"ababb", "abb", 2},
      {"hello #define x", "#define", 6},
      {"[[ X ]]", "]]", 5},
      {"short", "longer than text", -1},
      {"abcabd", "abd", 3},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(findText(c.text, c.pattern), c.expected) << c.text << " / " << c.pattern;
  }
}

TEST(FindText, FromAPositionCountsFromTheStart) {
  EXPECT_EQ(findTextFrom("ab ab ab", "ab", 1), 3);
  EXPECT_EQ(findTextFrom("ab ab ab", "ab", 7), -1);
  EXPECT_EQ(findTextFrom("ab", "ab", 5), -1);
  // 1 and 2 match, 3 fails and becomes the next start, so the occurrence at 2 is passed over.
  EXPECT_EQ(findTextFrom("aaaab aab", "aab", 1), 6);  // rescans from the mismatch
}

TEST(TranslateCarets, Table) {
  struct Case {
    std::string in;
    std::string out;
  };
  // "^\xc1" gives the low five bits, 1; where these are zero, as for a blank or \x80, the escape
  // vanishes, but "^@" leaves "@".
  const Case cases[] = {
      {"^^^@", "^@"},     {"a^ b", "ab"},  {"^M^m^J^L^G^[", "\r\r\n\f\a\x1b"},
      {"^]^>", "]>"},     {"^`x", "x"},    {"end^", "end"},
      {"^\x80x", "x"},    {"^\xe0y", "y"}, {"^\xc1", "\x01"},
      {"plain", "plain"}, {"", ""},
  };
  for (const Case& c : cases) {
    std::string text = c.in;
    translateCarets(text);
    EXPECT_EQ(text, c.out) << c.in;
  }
}

// Only the escapes from the given position on are translated, those that
// begin there included; the text before it is kept as it is.
TEST(TranslateCarets, FromAPosition) {
  struct Case {
    std::string in;
    size_t from;
    std::string out;
  };
  // From 1, "^J^J" starts on a J whose caret lies outside, so that J stays text.
  const Case cases[] = {
      {"^J^J", 2, "^J\n"},  {"^J^J", 1, "^J\n"}, {"a^^b^M", 1, "a^b\r"},
      {"^Mab^", 3, "^Mab"}, {"^M", 2, "^M"},     {"^M", 5, "^M"},
  };
  for (const Case& c : cases) {
    std::string text = c.in;
    translateCarets(text, c.from);
    EXPECT_EQ(text, c.out) << c.in << " from " << c.from;
  }
}

TEST(TranslateCarets, LongTextsAreTranslatedWhole) {
  std::string text(1000, 'x');
  text += "^J";
  translateCarets(text);
  EXPECT_EQ(text, std::string(1000, 'x') + "\n");
}

TEST(UpperCase, OnlyLettersChange) {
  // [, ` and { border the letter ranges.
  std::string text = "abz AZ 09 [`{ \xe4";
  for (char& c : text) c = upperCase(c);
  EXPECT_EQ(text, "ABZ AZ 09 [`{ \xe4");
}

TEST(ToInt16, WrapsAndClamps) {
  struct Case {
    double in;
    int out;
  };
  // The fraction goes first, then magnitudes below 65536 wrap: 40000 - 65536 = -25536. From 65536
  // on, the result is 32767 with the input's sign.
  const Case cases[] = {
      {0.0, 0},         {-0.0, 0},        {0.99, 0},       {-0.5, 0},        {3.9, 3},
      {-3.9, -3},       {32767.9, 32767}, {32768, -32768}, {40000, -25536},  {-40000, 25536},
      {65535, -1},      {65535.9, -1},    {65536, 32767},  {-65536, -32767}, {1e300, 32767},
      {-1e300, -32767}, {-32768, -32768}, {-32769, 32767},
  };
  for (const Case& c : cases) EXPECT_EQ(toInt16(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace vantorell
