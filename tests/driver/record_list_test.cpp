/*
 * Checks parseRecordList with two tables: lists that must become sorted, joined ranges, and lists
 * that must be refused with an exact reason in the second argument. Ranges include both their ends
 * and records count from 1, so "7-9,4,1" gives {1, 1}, {4, 4}, {7, 9}. Each case has its own
 * reason string, so none depends on another.
 */
#include "driver/record_list.h"

#include <gtest/gtest.h>

namespace vantorell {
namespace {

// The end of an open range. Joining must keep it over any number: "8-,2-9" gives {2, kEnd}, not
// {2, 9}.
constexpr size_t kEnd = RecordRange::kToTheEnd;

// Each form, and lists whose items overlap, touch or come in any order: the
// ranges are in file order and each record is in one of them.
TEST(RecordList, FormsOverlapsAndOrder) {
  struct Case {
    std::string list;
    std::vector<RecordRange> ranges;
  };
  const Case cases[] = {
      {"3", {{3, 3}}},
      {"1-10", {{1, 10}}},
      {"5-", {{5, kEnd}}},
      {"1,4,7-9", {{1, 1}, {4, 4}, {7, 9}}},
      {"7-9,4,1", {{1, 1}, {4, 4}, {7, 9}}},
      {"4,4", {{4, 4}}},
      {"1-5,3-7", {{1, 7}}},
      {"3-7,1-5", {{1, 7}}},
      {"1-3,4-6", {{1, 6}}},  // touching ranges join
      {"1-3,5-6", {{1, 3}, {5, 6}}},
      {"2,1", {{1, 2}}},
      {"8-,2-9", {{2, kEnd}}},  // an open range swallows what follows it
      {"9-,2", {{2, 2}, {9, kEnd}}},
      {"5-5", {{5, 5}}},
      {"007", {{7, 7}}},
  };
  for (const Case& c : cases) {
    std::string why;
    std::optional<std::vector<RecordRange>> ranges = parseRecordList(c.list, why);
    // A refused list has to end the test here, as the next line dereferences the optional.
    ASSERT_TRUE(ranges.has_value()) << c.list << ": " << why;
    EXPECT_EQ(*ranges, c.ranges) << c.list;
  }
}

TEST(RecordList, MalformedListsSayWhy) {
  struct Case {
    std::string list;
    std::string why;
  };
  // The reason quotes only the item at fault, so "2,9-3" names '9-3'. A number too large to hold
  // is refused as malformed instead of wrapping round.
  const Case cases[] = {
      {"", "an empty item"},
      {"1,,2", "an empty item"},
      {"1,", "an empty item"},
      {"0", "'0' is neither N, N-M nor N-"},
      {"0-3", "'0-3' is neither N, N-M nor N-"},
      {"-5", "'-5' is neither N, N-M nor N-"},
      {"+5", "'+5' is neither N, N-M nor N-"},
      {"3-+5", "'3-+5' is neither N, N-M nor N-"},
      {"1-2-3", "'1-2-3' is neither N, N-M nor N-"},
      {"a", "'a' is neither N, N-M nor N-"},
      {" 3", "' 3' is neither N, N-M nor N-"},
      {"3 ", "'3 ' is neither N, N-M nor N-"},
      {"1;2", "'1;2' is neither N, N-M nor N-"},
      {"99999999999999999999999", "'99999999999999999999999' is neither N, N-M nor N-"},
      {"9-3", "'9-3' ends before it begins"},
      {"2,9-3", "'9-3' ends before it begins"},
  };
  for (const Case& c : cases) {
    std::string why;
    EXPECT_FALSE(parseRecordList(c.list, why).has_value()) << c.list;
    EXPECT_EQ(why, c.why) << c.list;
  }
}

}  // namespace
}  // namespace vantorell
