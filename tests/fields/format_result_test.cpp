#include <gtest/gtest.h>

#include <string>

#include "core/memory_platform.h"
#include "session.h"
#include "fields/field_options.h"
#include "fields/field_output.h"

namespace vantorell {
namespace {

struct FormatCase {
  std::string numberFormat;
  bool keepTrailingZeros;
  size_t fieldWidth;
  double value;
  std::string expected;
  bool ownWidth = false;
  bool blankIfZero = false;
  bool suppressValue = false;
};

TEST(FormatResult, WidthsBlankingAndTrailingZeros) {
  const FormatCase cases[] = {
      {"%g", false, 6, 3, "3     "},
      {"%g", false, 7, 3, "3", true},
      {"%g", false, 4, 123456, "123456"},  // wider than its field: not cut
      {"%g", false, 6, 0.5, "0.5   "},
      {"%g", false, 6, 0, "0     "},
      {"%g", false, 3, 1e20, "1e+20"},
      {"%g", false, 3, 1.5e20, "1.5e+2 "},  // an exponent's final 0 is blanked too
      {"%g", true, 3, 1.5e20, "1.5e+20"},
      {"%g", false, 6, 0, "      ", false, true},
      {"%g", false, 6, -0.0, "      ", true, true},  // the fill ignores O
      {"%g", false, 6, 2, "2     ", false, true},
      {"%g", false, 5, 7, "     ", true, false, true},
      {"%8.2f", false, 10, 1.5, "    1.5   "},
      {"%8.2f", false, 4, 2, "    2   "},
      {"%8.2f", true, 4, 2, "    2.00"},
      {"%8.2f", false, 4, -2.05, "   -2.05"},
      {"%f", false, 3, 0, "0       "},
      {"%f", false, 3, 100, "100       "},
      {"%f", false, 12, 10, "10          "},
      {"%-8.2f", false, 3, 2, "2.00    "},  // the walk stops at once at the blank
      {"%08.2f", false, 3, 2, "00002   "},
      {"%+.1f", false, 3, 2.5, "+2.5"},
      {"%#8.0f", false, 3, 2, "      2 "},
      {"%8.0f", false, 3, 20, "      20"},  // no point: zeros stay
  };
  for (const FormatCase& c : cases) {
    MemoryPlatform os;
    Session s(os);
    s.program.format.numberFormat = c.numberFormat;
    s.program.format.keepTrailingZeros = c.keepTrailingZeros;
    s.line.fieldText.assign(c.fieldWidth, 'x');
    s.line.options.ownWidth = c.ownWidth;
    s.line.options.blankIfZero = c.blankIfZero;
    s.line.options.suppressValue = c.suppressValue;
    std::string result = "old";
    formatResult(s, result, c.value);
    EXPECT_EQ(result, c.expected) << c.numberFormat << " " << c.value << " width " << c.fieldWidth;
  }
}

TEST(WriteNumberText, MalformedAndHugeFormatsStaySafe) {
  struct Case {
    std::string numberFormat;
    double value;
    std::string expected;
  };
  const Case cases[] = {
      {"%8-2f", 1, "1.000000"},  // the part after the width is ignored
      {"%1.2.3f", 3.14159, "3.14"}, {"%.f", 2.7, "3"},
      {"%+-#f", 1, "+1.000000"},    {"%f", 0x1p100, "1267650600228229401496703205376.000000"},
  };
  std::string out;
  for (const Case& c : cases) {
    writeNumberText(c.numberFormat, c.value, out);
    EXPECT_EQ(out, c.expected) << c.numberFormat;
  }
  writeNumberText("%9999999f", 1, out);
  EXPECT_EQ(out.size(), size_t(kMaxFormatWidth));
  EXPECT_EQ(out.substr(out.size() - 8), "1.000000");
  writeNumberText("%.999999f", 1, out);
  EXPECT_EQ(out, "1." + std::string(kMaxFormatWidth, '0'));
}

TEST(SetNumberFormat, CollectsTheFormatCharactersInOrder) {
  struct Case {
    std::string text;
    std::string numberFormat;
    bool keepTrailingZeros;
    std::string textAfter;
  };
  const Case cases[] = {
      {"8.2", "%8.2f", false, "8.2"},
      {"8.2t", "%8.2f", true, "8.2T"},
      {"t8.2", "%8.2f", true, "T8.2"},
      {"", "%f", false, ""},
      {" 10.3 ", "%10.3f", false, " 10.3 "},
      {"-8.2", "%-8.2f", false, "-8.2"},
      {"+08.2#", "%+08.2#f", false, "+08.2#"},
      {"8.2 total", "%8.2f", true, "8.2 TOTAL"},  // letters other than T are left out
      {"x9y", "%9f", false, "X9Y"},
      {"12345.678", "%12345.6f", false, "12345.678"},  // seven characters kept
      {"999999999", "%9999999f", false, "999999999"},
  };
  for (const Case& c : cases) {
    MemoryPlatform os;
    Session s(os);
    s.program.format.keepTrailingZeros = !c.keepTrailingZeros;
    std::string text = c.text;
    setNumberFormat(s, text);
    EXPECT_EQ(s.program.format.numberFormat, c.numberFormat) << c.text;
    EXPECT_EQ(s.program.format.keepTrailingZeros, c.keepTrailingZeros) << c.text;
    EXPECT_EQ(text, c.textAfter) << c.text;
  }
}

TEST(SetNumberFormat, ReadsFromThePositionGiven) {
  MemoryPlatform os;
  Session s(os);
  std::string contents = "sf8.2x";
  setNumberFormat(s, contents, 2);
  EXPECT_EQ(s.program.format.numberFormat, "%8.2f");
  EXPECT_EQ(contents, "sf8.2X");
}

}  // namespace
}  // namespace vantorell
