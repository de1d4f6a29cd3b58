// processField reads the option letters of a field without copying its
// contents unless an F rewrites them; both roads must set the same flags,
// the same number format and leave the same text.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "core/memory_platform.h"
#include "session.h"
#include "fields/column_table.h"
#include "fields/field_options.h"

namespace vantorell {
namespace {

struct Outcome {
  FieldOptions options;
  std::string numberFormat;
  bool keepTrailingZeros;
};

bool operator==(const FieldOptions& a, const FieldOptions& b) {
  return a.evaluate == b.evaluate && a.suppressValue == b.suppressValue &&
         a.ownWidth == b.ownWidth && a.countsInTotals == b.countsInTotals &&
         a.columnTotal == b.columnTotal && a.columnStart == b.columnStart &&
         a.blankIfZero == b.blankIfZero && a.assignLineTotal == b.assignLineTotal &&
         a.printMessage == b.printMessage && a.setMessageDevice == b.setMessageDevice &&
         a.deleteLine == b.deleteLine && a.zeroDeletesLine == b.zeroDeletesLine;
}

TEST(FieldPrefix, ProcessFieldReadsTheLettersAsReadOptionPrefix) {
  std::mt19937 random(31);
  const std::string alphabet = "abcdeflmopstzABFTgx 8.2-";
  for (int trial = 0; trial < 3000; ++trial) {
    std::string contents(random() % 9, ' ');
    for (char& c : contents) c = alphabet[random() % alphabet.size()];

    MemoryPlatform os;
    Session expected(os);
    std::string copy = contents;
    resetFieldOptions(expected);
    std::string text = copy.substr(readOptionPrefix(expected, copy));

    Session actual(os);  // pass 1: only T and C fields act, and a T takes the text as its name
    actual.line.fieldText = "[[" + contents + "]]";
    std::string result;
    processField(actual, result);

    ASSERT_TRUE(actual.line.options == expected.line.options) << "\"" << contents << "\"";
    ASSERT_EQ(actual.program.format.numberFormat, expected.program.format.numberFormat)
        << "\"" << contents << "\"";
    ASSERT_EQ(actual.program.format.keepTrailingZeros, expected.program.format.keepTrailingZeros);
    ASSERT_EQ(result, actual.line.fieldText);
    if (expected.line.options.columnTotal) {
      ASSERT_FALSE(actual.program.columns.entries.empty()) << "\"" << contents << "\"";
      ASSERT_EQ(actual.program.columns.entries.back().name, text) << "\"" << contents << "\"";
    }
  }
}

}  // namespace
}  // namespace vantorell
