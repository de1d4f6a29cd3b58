// findTextFrom skips to candidates a block at a time and compares them a word
// at a time; it must give what the single forward scan that never backs up
// gives, one character at a time.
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

TEST(FindText, GivesTheForwardScan) {
  std::mt19937 random(42);
  const std::string alphabet = "aab,[]";
  for (int trial = 0; trial < 3000; ++trial) {
    // Short lines and texts longer than a block scan takes at once.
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

// Patterns longer than a word, compared a word at a time: texts made of
// pieces of the pattern, so that partial matches fail at every place and
// run into the end of the text.
TEST(FindText, LongPatternsGiveTheForwardScan) {
  std::mt19937 random(8);
  for (int trial = 0; trial < 3000; ++trial) {
    std::string pattern(4 + random() % 21, 'a');
    for (char& c : pattern) c = "aab"[random() % 3];
    std::string text;
    while (text.size() < 10 + random() % 120) {
      text.append(pattern, 0, random() % (pattern.size() + 1));
      if (random() % 2 == 0) text.push_back("abx"[random() % 3]);
    }
    size_t from = random() % (text.size() + 1);
    ASSERT_EQ(findTextFrom(text, pattern, from), forwardScan(text, pattern, from))
        << "pattern \"" << pattern << "\" from " << from << " in \"" << text << "\"";
  }
}

}  // namespace
}  // namespace vantorell
