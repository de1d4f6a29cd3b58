#include <gtest/gtest.h>

#include <string>

#include "core/memory_platform.h"
#include "fields/field_options.h"
#include "fields/field_output.h"
#include "session.h"

namespace vantorell {
namespace {

// The number format an F option with this text sets; nullptr for "%g".
NumberFormat formatOf(const char* fText) {
  MemoryPlatform os;
  Session s(os);
  if (fText != nullptr) {
    std::string text = fText;
    setNumberFormat(s, text);
  }
  return s.program.format;
}

constexpr const char* kGeneral = nullptr;

struct FormatCase {
  const char* fText;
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
      {kGeneral, false, 6, 3, "3     "},
      {kGeneral, false, 7, 3, "3", true},
      {kGeneral, false, 4, 123456, "123456"},  // wider than its field: not cut
      {kGeneral, false, 6, 0.5, "0.5   "},
      {kGeneral, false, 6, 0, "0     "},
      {kGeneral, false, 3, 1e20, "1e+20"},
      {kGeneral, false, 3, 1.5e20, "1.5e+2 "},  // an exponent's final 0 is blanked too
      {kGeneral, true, 3, 1.5e20, "1.5e+20"},
      {kGeneral, false, 6, 0, "      ", false, true},
      {kGeneral, false, 6, -0.0, "      ", true, true},  // the fill ignores O
      {kGeneral, false, 6, 2, "2     ", false, true},
      {kGeneral, false, 5, 7, "     ", true, false, true},
      {"8.2", false, 10, 1.5, "    1.5   "},
      {"8.2", false, 4, 2, "    2   "},
      {"8.2", true, 4, 2, "    2.00"},
      {"8.2", false, 4, -2.05, "   -2.05"},
      {"", false, 3, 0, "0       "},
      {"", false, 3, 100, "100       "},
      {"", false, 12, 10, "10          "},
      {"-8.2", false, 3, 2, "2.00    "},  // the walk stops at once at the blank
      {"08.2", false, 3, 2, "00002   "},
      {"+.1", false, 3, 2.5, "+2.5"},
      {"#8.0", false, 3, 2, "      2 "},
      {"8.0", false, 3, 20, "      20"},  // no point: zeros stay
      {kGeneral, false, 3, 1000, "1000"},
      {"8.2", false, 3, 1.25, "    1.25"},  // ends in another digit: nothing to blank
      {"8.2", false, 3, 10, "   10   "},
      {"-#8.0", false, 3, 20, "20.     "},  // the fill after the point: nothing to blank
      {"#8.0", false, 3, 100, "    100 "},  // the point goes, the zeros before it stay
      {"#8.0", false, 3, 0, "      0 "},
      {"8.3", false, 3, 100.5, " 100.5  "},  // zeros on both sides of the point
      {"8.3", false, 10, 0, "   0      "},
  };
  for (const FormatCase& c : cases) {
    MemoryPlatform os;
    Session s(os);
    s.program.format = formatOf(c.fText);
    s.program.format.keepTrailingZeros = c.keepTrailingZeros;
    const std::string field(c.fieldWidth, 'x');
    s.line.fieldText = field;
    if (c.ownWidth) s.line.options.set(field::OwnWidth);
    if (c.blankIfZero) s.line.options.set(field::BlankIfZero);
    if (c.suppressValue) s.line.options.set(field::SuppressValue);
    std::string result = "old";
    appendResult(s, result, c.value);
    EXPECT_EQ(result, "old" + c.expected)
        << (c.fText ? c.fText : "%g") << " " << c.value << " width " << c.fieldWidth;
  }
}

// The collected characters need not form a valid conversion: only their
// leading flags, width, point and precision count.
TEST(WriteNumberText, MalformedAndHugeFormatsStaySafe) {
  struct Case {
    const char* fText;
    double value;
    std::string expected;
  };
  const Case cases[] = {
      {"8-2", 1, "1.000000"},  // the part after the width is ignored
      {"1.2.3", 3.14159, "3.14"},
      {".", 2.7, "3"},
      {"+-#", 1, "+1.000000"},
      {"", 0x1p100, "1267650600228229401496703205376.000000"},
      {kGeneral, 0x1p100, "1.26765e+30"},
  };
  std::string out;
  for (const Case& c : cases) {
    writeNumberText(formatOf(c.fText), c.value, out);
    EXPECT_EQ(out, c.expected) << (c.fText ? c.fText : "%g");
  }
  writeNumberText(formatOf("9999999"), 1, out);
  EXPECT_EQ(out.size(), size_t(kMaxFormatWidth));
  EXPECT_EQ(out.substr(out.size() - 8), "1.000000");
  writeNumberText(formatOf(".999999"), 1, out);
  EXPECT_EQ(out, "1." + std::string(kMaxFormatWidth, '0'));
}

// The conversion as flags (in the order "-+#0"), width and precision.
std::string conversionOf(const NumberFormat& f) {
  if (f.general) return "general";
  std::string flags;
  if (f.fixed.leftAlign) flags += '-';
  if (f.fixed.plusSign) flags += '+';
  if (f.fixed.alternate) flags += '#';
  if (f.fixed.zeroFill) flags += '0';
  return flags + std::to_string(f.fixed.width) + "." + std::to_string(f.fixed.precision);
}

TEST(SetNumberFormat, CollectsTheFormatCharactersInOrder) {
  struct Case {
    std::string text;
    std::string conversion;
    bool keepTrailingZeros;
    std::string textAfter;
  };
  const Case cases[] = {
      {"8.2", "8.2", false, "8.2"},
      {"8.2t", "8.2", true, "8.2T"},
      {"t8.2", "8.2", true, "T8.2"},
      {"", "0.6", false, ""},  // as "%f"
      {" 10.3 ", "10.3", false, " 10.3 "},
      {"-8.2", "-8.2", false, "-8.2"},
      {"+08.2#", "+08.2", false, "+08.2#"},  // a flag after the precision is ignored
      {"0-8", "-08.6", false, "0-8"},
      {"8.", "8.0", false, "8."},
      {"8-2", "8.6", false, "8-2"},
      {"1.2.3", "1.2", false, "1.2.3"},
      {"8.2 total", "8.2", true, "8.2 TOTAL"},  // letters other than T are left out
      {"x9y", "9.6", false, "X9Y"},
      {"1234.567", "599.56", false, "1234.567"},  // seven characters kept, the width capped
      {"12345.678", "599.6", false, "12345.678"},
      {"999999999", "599.6", false, "999999999"},
      {".9999999", "0.599", false, ".9999999"},
  };
  for (const Case& c : cases) {
    MemoryPlatform os;
    Session s(os);
    s.program.format.keepTrailingZeros = !c.keepTrailingZeros;
    std::string text = c.text;
    setNumberFormat(s, text);
    EXPECT_EQ(conversionOf(s.program.format), c.conversion) << c.text;
    EXPECT_EQ(s.program.format.keepTrailingZeros, c.keepTrailingZeros) << c.text;
    EXPECT_EQ(text, c.textAfter) << c.text;
  }
}

TEST(SetNumberFormat, ReadsFromThePositionGiven) {
  MemoryPlatform os;
  Session s(os);
  EXPECT_EQ(conversionOf(s.program.format), "general");
  std::string contents = "sf8.2x";
  setNumberFormat(s, contents, 2);
  EXPECT_EQ(conversionOf(s.program.format), "8.2");
  EXPECT_EQ(contents, "sf8.2X");
}

}  // namespace
}  // namespace vantorell
