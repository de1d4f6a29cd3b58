// The scanner's block searches must stop where the byte-by-byte rules do:
// findText's forward scan for "[[" and "]]", and the walk's next '[' or tab.
#include "fields/marks.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "core/text.h"

namespace vantorell {
namespace {

TEST(ScannerMarks, BlockSearchesStopWhereTheByteRulesDo) {
  std::mt19937 random(2026);
  const std::string alphabet = "[[]]\t ab";
  for (int trial = 0; trial < 4000; ++trial) {
    std::string text(random() % 70, ' ');
    for (char& c : text) c = alphabet[random() % alphabet.size()];
    size_t from = random() % (text.size() + 1);
    for (char c : {'[', ']'}) {
      long expected = findTextFrom(text, std::string(2, c), from);
      size_t found = findDoubled(text, from, c);
      ASSERT_EQ(found == std::string::npos ? -1L : static_cast<long>(found), expected)
          << "\"" << text << "\" from " << from << " for " << c;
    }
    size_t next = from;
    while (next < text.size() && text[next] != '[' && text[next] != '\t') ++next;
    ASSERT_EQ(nextBracketOrTab(text, from), next) << "\"" << text << "\" from " << from;
  }
}

}  // namespace
}  // namespace vantorell
