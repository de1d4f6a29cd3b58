// findTextFrom takes a faster road for some texts and patterns; every road
// must give what the single forward scan that never backs up gives.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "core/text.h"

namespace vantorell {
namespace {

// The scan as the rule states it, one character at a time.
long forwardScan(const std::string& text, const std::string& pattern, size_t from) {
  if (pattern.empty()) return -1;
  size_t i = from;
  while (i < text.size()) {
    if (text[i] != pattern[0]) {
      ++i;
      continue;
    }
    size_t j = 1;
    size_t k = i + 1;
    while (j < pattern.size() && k < text.size() && text[k] == pattern[j]) {
      ++j;
      ++k;
    }
    if (j == pattern.size()) return static_cast<long>(i);
    i = k;
  }
  return -1;
}

TEST(FindText, EveryRoadGivesTheForwardScan) {
  std::mt19937 random(42);
  const std::string alphabet = "aab,[]";
  for (int trial = 0; trial < 3000; ++trial) {
    // Short lines and texts longer than the short-text bound alike.
    size_t length = trial % 3 == 0 ? 200 + random() % 800 : random() % 40;
    std::string text(length, ' ');
    for (char& c : text) c = alphabet[random() % alphabet.size()];
    std::string pattern(1 + random() % 5, ' ');
    for (char& c : pattern) c = alphabet[random() % alphabet.size()];
    if (trial % 4 == 0 && length > pattern.size()) {
      text.replace(random() % (length - pattern.size()), pattern.size(), pattern);
    }
    size_t from = length == 0 ? 0 : random() % (length + 1);
    ASSERT_EQ(findTextFrom(text, pattern, from), forwardScan(text, pattern, from))
        << "pattern \"" << pattern << "\" from " << from << " in \"" << text << "\"";
  }
}

// Patterns longer than memmem's fast road and patterns whose first
// character does not come back in them (searched in bulk in long texts).
TEST(FindText, LongAndBulkPatternsGiveTheForwardScan) {
  std::mt19937 random(1988);
  for (int trial = 0; trial < 4000; ++trial) {
    const std::string_view alphabet = trial % 2 == 0 ? "ab" : "abcd";
    std::string pattern(1 + random() % (trial % 3 == 0 ? 400 : 6), 'x');
    for (char& c : pattern) c = alphabet[random() % alphabet.size()];
    if (trial % 4 == 0) pattern[0] = 'z';  // a first character that does not come back
    std::string text(random() % 1500, 'x');
    for (char& c : text) c = alphabet[random() % alphabet.size()];
    // Plant the pattern, whole or in part, now and then.
    if (!text.empty() && random() % 2 == 0) {
      size_t at = random() % text.size();
      text.replace(at, std::string::npos, pattern.substr(0, random() % (pattern.size() + 1)));
      text += "ab";
    }
    size_t from = text.empty() ? 0 : random() % text.size();
    ASSERT_EQ(findTextFrom(text, pattern, from), forwardScan(text, pattern, from))
        << "trial " << trial;
  }
}

}  // namespace
}  // namespace vantorell
