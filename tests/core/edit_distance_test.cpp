#include <gtest/gtest.h>

#include <string>

#include "core/text.h"

namespace vantorell {
namespace {

TEST(EditDistance, CountsAddedDroppedChangedAndSwappedCharacters) {
  const struct {
    std::string a;
    std::string b;
    size_t limit;
    size_t distance;
  } cases[] = {
      {"ROUND", "ROUND", 2, 0},
      {"round", "ROUND", 2, 0},  // letter case is no difference
      {"ROUDN", "ROUND", 2, 1},  // two neighbours swapped
      {"SQTR", "SQRT", 2, 1},
      {"PIE", "PI", 2, 1},
      {"P", "PI", 2, 1},
      {"ABC", "ACB", 2, 1},
      {"ABCD", "BADC", 2, 2},
      {"KITTEN", "SITTING", 5, 3},
      {"", "ABC", 5, 3},
      {"ABC", "", 5, 3},
      {"KITTEN", "SITTING", 2, 3},  // past the limit: limit + 1
      {"A", "ABCDEF", 2, 3},
      {"CA", "ABC", 3, 3},  // a swap is not followed by an insertion between its letters
  };
  for (const auto& c : cases) {
    EXPECT_EQ(editDistance(c.a, c.b, c.limit), c.distance) << c.a << " " << c.b;
    EXPECT_EQ(editDistance(c.b, c.a, c.limit), c.distance) << c.b << " " << c.a;
  }
}

}  // namespace
}  // namespace vantorell
