#include <gtest/gtest.h>

#include <string>

#include "core/memory_platform.h"
#include "fields/field_options.h"
#include "session.h"

namespace vantorell {
namespace {

// The flags as letters, in the order of FieldOptions, for compact expectations.
std::string flagLetters(const FieldOptions& o) {
  std::string f;
  if (o.any(field::NoEvaluate)) f += "e";
  if (o.any(field::SuppressValue)) f += "S";
  if (o.any(field::OwnWidth)) f += "O";
  if (o.any(field::NotCounted)) f += "a";
  if (o.any(field::ColumnTotal)) f += "T";
  if (o.any(field::ColumnStart)) f += "C";
  if (o.any(field::BlankIfZero)) f += "B";
  if (o.any(field::AssignLineTotal)) f += "L";
  if (o.any(field::PrintMessage)) f += "P";
  if (o.any(field::SetMessageDevice)) f += "M";
  if (o.deleteLine) f += "D";
  if (o.zeroDeletesLine) f += "Z";
  return f;
}

TEST(OptionPrefix, LettersSetFlagsUntilANonOptionCharacter) {
  struct Case {
    std::string contents;
    std::string text;  // what follows the prefix
    std::string flags;
  };
  const Case cases[] = {
      {" X*2 ", " X*2 ", ""},
      {"de ", " ", "eD"},
      {"SIN(1)", "IN(1)", "S"},  // I ends the prefix
      {"SALE", "", "eSaL"},      // all four are options
      {"a+1", "+1", "a"},
      {"abcdelmopstz9", "9", "eSOaTCBLPMDZ"},
      {"ABCDELMOPSTZ9", "9", "eSOaTCBLPMDZ"},
      {"t TOT", " TOT", "eT"},
      {"ct TOT", " TOT", "eTC"},
      {"o(1)", "(1)", "O"},
      {"Bx", "x", "B"},
      {"sg", "g", "S"},
      {"F8.2", "8.2", "eS"},
      {"FT8.2", "8.2", "eST"},        // the T is read by the format and as an option
      {"fp hello", " HELLO", "eSP"},  // F upper-cases the rest
      {"sff8.2 x", "8.2 X", "eS"},    // a second F reads the rest as the first left it
      {"p hello", " hello", "eP"},
      {"@s", "@s", ""},  // the bytes beside the letters are no options
      {"s[", "[", "S"},
      {"`s", "`s", ""},
      {"s{", "{", "S"},
      {"s\xd3", "\xd3", "S"},
      {"\xc1s", "\xc1s", ""},
  };
  for (const Case& c : cases) {
    for (char ends : std::string("GHIJKNQRUVWXYghijknqruvwxy")) {
      std::string contents = std::string("b") + ends + "1";
      MemoryPlatform os;
      Session s(os);
      EXPECT_EQ(readOptionPrefix(s, contents), contents.substr(1)) << contents;
    }
    MemoryPlatform os;
    Session s(os);
    EXPECT_EQ(readOptionPrefix(s, c.contents), c.text) << c.contents;
    EXPECT_EQ(flagLetters(s.line.options), c.flags) << c.contents;
  }
}

// Every F reads the rest of the contents as its format, so the last one decides.
TEST(OptionPrefix, TheLastFSetsTheNumberFormat) {
  struct Case {
    std::string contents;
    int width;
    int precision;
    bool keepTrailingZeros;
  };
  const Case cases[] = {
      {"f8.2", 8, 2, false},    {"ff8.2", 8, 2, false},
      {"ft2", 2, 6, true},      {"ftf2", 2, 6, false},  // the T lies before the last F
      {"sfsf4.1t", 4, 1, true},
  };
  for (const Case& c : cases) {
    MemoryPlatform os;
    Session s(os);
    readOptionPrefix(s, c.contents);
    const NumberFormat& format = s.program.format;
    EXPECT_FALSE(format.general) << c.contents;
    EXPECT_EQ(format.fixed.width, c.width) << c.contents;
    EXPECT_EQ(format.fixed.precision, c.precision) << c.contents;
    EXPECT_EQ(format.keepTrailingZeros, c.keepTrailingZeros) << c.contents;
  }
}

TEST(OptionPrefix, ResetKeepsTheLineFlags) {
  MemoryPlatform os;
  Session s(os);
  readOptionPrefix(s, "abcdefz");
  resetFieldOptions(s);
  EXPECT_EQ(flagLetters(s.line.options), "DZ");
}

}  // namespace
}  // namespace vantorell
