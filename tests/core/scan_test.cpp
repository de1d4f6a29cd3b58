#include "core/scan.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace vantorell::scan {
namespace {

// Each scan against a plain loop, on random texts over a small alphabet so
// that hits are common, at every start and end position.
TEST(Scan, AgreesWithAPlainLoop) {
  std::mt19937 random(7);
  const std::string alphabet = "ab[[\t#\n]\x80\xff";
  for (int round = 0; round < 300; ++round) {
    std::string text(random() % 80, ' ');
    for (char& c : text) c = alphabet[random() % alphabet.size()];
    ByteSet few{'[', '\t'};
    ByteSet many{'a', 'b', '#', '\n', ']'};
    for (size_t from = 0; from <= text.size(); ++from) {
      for (size_t to = from; to <= text.size(); to += 7) {
        size_t plainByte = from, plainFew = from, plainMany = from, plainHigh = from;
        while (plainHigh < to && static_cast<unsigned char>(text[plainHigh]) < 0x80) ++plainHigh;
        while (plainByte < to && text[plainByte] != '#') ++plainByte;
        while (plainFew < to && text[plainFew] != '[' && text[plainFew] != '\t') ++plainFew;
        while (plainMany < to && !many.contains(text[plainMany])) ++plainMany;
        ASSERT_EQ(findByte(text, from, to, '#'), plainByte);
        ASSERT_EQ(findAnyOf(text, from, to, few), plainFew);
        ASSERT_EQ(findAnyOf(text, from, to, many), plainMany);
        ASSERT_EQ(findHighByte(text, from, to), plainHigh);
      }
      size_t doubled = npos;
      for (size_t i = from; i + 1 < text.size(); ++i) {
        if (text[i] == '[' && text[i + 1] == '[') {
          doubled = i;
          break;
        }
      }
      ASSERT_EQ(findDoubled(text, from, '['), doubled);
    }
    size_t last = npos, count = 0;
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '\n') {
        last = i;
        ++count;
      }
    }
    ASSERT_EQ(findLastByte(text, text.size(), '\n'), last);
    ASSERT_EQ(countByte(text, '\n'), count);
  }
}

// Long ASCII runs, where the scan takes 64 bytes a step: one high byte at
// every place, found from every start.
TEST(Scan, FindsTheHighByteEndingALongAsciiRun) {
  for (size_t length : {size_t{63}, size_t{64}, size_t{65}, size_t{200}}) {
    for (size_t high = 0; high <= length; ++high) {
      std::string text(length, 'a');
      if (high < length) text[high] = '\xC3';
      for (size_t from = 0; from <= length; from += 5) {
        size_t expected = high >= from ? high : length;
        ASSERT_EQ(findHighByte(text, from, length), expected) << length << " " << high;
      }
    }
  }
}

TEST(Scan, EmptySetAndEmptyRangeFindNothing) {
  EXPECT_EQ(findAnyOf("abc", 0, 3, ByteSet{}), 3u);
  EXPECT_EQ(findAnyOf("abc", 2, 2, ByteSet{'c'}), 2u);
  EXPECT_EQ(findByte("abc", 3, 3, 'c'), 3u);
  EXPECT_EQ(findDoubled("a", 0, 'a'), npos);
}

}  // namespace
}  // namespace vantorell::scan
