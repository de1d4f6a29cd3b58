/*
 * Checks both directions of decimal-comma text: readsAsDecimalComma recognises a number and gives
 * its form with a point, and useDecimalComma puts a comma into text already written with a point.
 */
#include "core/decimal_comma.h"

#include <gtest/gtest.h>

#include <string>

namespace vantorell {
namespace {

TEST(DecimalComma, ReadsNumbersWithADecimalCommaAndTheirGroups) {
  const struct {
    std::string text;
    bool number;
    std::string pointForm;
  } cases[] = {
      {"12,67", true, "12.67"},
      {"1.234,56", true, "1234.56"},
      {"-0,5", true, "-0.5"},
      {"+3,25", true, "+3.25"},
      {"1 234,56", true, "1234.56"},
      {"12.345.678,9", true, "12345678.9"},
      {"1 234 567,01", true, "1234567.01"},
      {" 7,5 ", true, " 7.5 "},  // the blanks around it stay
      {"0,000", true, "0.000"},
      // Not such a number: taken as they are.
      {"12.67", false, ""},
      {"1234", false, ""},
      {"12,", false, ""},
      {",5", false, ""},
      {"-,5", false, ""},
      {"1,2,3", false, ""},
      {"1.23,4", false, ""},       // a group of two
      {"1234.567,8", false, ""},   // a first group of four
      {"1.234 567,8", false, ""},  // two kinds of separator
      {"1..234,5", false, ""},
      {"12,5 EUR", false, ""},
      {"12 ,5", false, ""},
      {"", false, ""},
      {"  ", false, ""},
  };
  for (const auto& c : cases) {
    // The marker shows that a refused text leaves the caller's string untouched. The second call
    // passes no string and must give the same answer.
    std::string pointForm = "unchanged";
    EXPECT_EQ(readsAsDecimalComma(c.text, &pointForm), c.number) << c.text;
    EXPECT_EQ(pointForm, c.number ? c.pointForm : "unchanged") << c.text;
    EXPECT_EQ(readsAsDecimalComma(c.text), c.number) << c.text;
  }
}

TEST(DecimalComma, WritesACommaInPlaceOfThePoint) {
  for (const auto& [in, out] : {std::pair<std::string, std::string>{"1247.23", "1247,23"},
                                {"   2.5   ", "   2,5   "},
                                {"1.5e+10", "1,5e+10"},
                                {"42", "42"}}) {
    // The function writes into the characters it is given, so it gets a copy. One character
    // replaces another, so the length and the padding around 2.5 stay the same, and text without a
    // point is left as it is.
    std::string text = in;
    useDecimalComma(text.data(), text.size());
    EXPECT_EQ(text, out);
  }
}

}  // namespace
}  // namespace vantorell
