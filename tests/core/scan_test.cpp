#include "core/scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "core/text.h"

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
    // Every size a block scan handles, each member searched in its own lane.
    const ByteSet blockSets[] = {{'#'}, {'\n', '#'}, {']', '\x80', '\t'}, {'b', '\xff', '\n', '#'}};
    const ByteSet* const visitedSets[] = {&blockSets[0], &blockSets[1], &blockSets[2],
                                          &blockSets[3], &many};
    for (size_t from = 0; from <= text.size(); ++from) {
      for (size_t to = from; to <= text.size(); to += 7) {
        size_t plainByte = from, plainFew = from, plainMany = from, plainHigh = from;
        while (plainHigh < to && static_cast<unsigned char>(text[plainHigh]) < 0x80) ++plainHigh;
        while (plainByte < to && text[plainByte] != '#') ++plainByte;
        while (plainFew < to && text[plainFew] != '[' && text[plainFew] != '\t') ++plainFew;
        while (plainMany < to && !many.contains(text[plainMany])) ++plainMany;
        ASSERT_EQ(findByte(text, from, to, '#'), plainByte);
        ASSERT_EQ(findNearByte(text, from, to, '#'), plainByte);
        ASSERT_EQ(findAnyOf(text, from, to, few), plainFew);
        ASSERT_EQ(findAnyOf(text, from, to, many), plainMany);
        ASSERT_EQ(findHighByte(text, from, to), plainHigh);
        for (const ByteSet& set : blockSets) {
          size_t plain = from;
          while (plain < to && !set.contains(text[plain])) ++plain;
          ASSERT_EQ(findAnyOf(text, from, to, set), plain) << set.size() << " members";
        }
        // Every member found once, in order, whether taken from blocks or byte by byte.
        for (const ByteSet* set : visitedSets) {
          std::vector<size_t> plain;
          for (size_t at = from; at < to; ++at) {
            if (set->contains(text[at])) plain.push_back(at);
          }
          std::vector<size_t> found(to - from + 1, npos);
          found.resize(findMembers(text, from, to, *set, found.data()));
          ASSERT_EQ(found, plain) << set->size() << " members, from " << from << " to " << to;
        }
      }
      // Every span of at most one block, which the scans look at in one block
      // that ends at to.
      for (size_t to = from; to <= std::min(from + 16, text.size()); ++to) {
        for (const ByteSet* set : visitedSets) {
          size_t plain = from;
          while (plain < to && !set->contains(text[plain])) ++plain;
          ASSERT_EQ(findAnyOf(text, from, to, *set), plain)
              << set->size() << " members, from " << from << " to " << to;
        }
      }
      // A stretch of exactly one block, which the first look takes whole.
      if (from + 16 <= text.size()) {
        for (const ByteSet& set : blockSets) {
          size_t plain = from;
          while (plain < from + 16 && !set.contains(text[plain])) ++plain;
          ASSERT_EQ(findAnyOf(text, from, from + 16, set), plain) << set.size() << " members";
        }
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
    // The complete lines end after the last line end before every to, read
    // in blocks that reach beyond to or back before the last one.
    size_t end = 0;
    for (size_t to = 0; to <= text.size(); ++to) {
      if (to > 0 && text[to - 1] == '\n') end = to;
      ASSERT_EQ(completeLines(text, to, '\n', 599).end, end) << "to " << to;
      ASSERT_EQ(completeLines(std::string_view(text).substr(0, to), to, '\n', 599).end, end);
    }
    for (size_t n = 0; n <= std::min<size_t>(16, text.size()); ++n) {
      unsigned positions = 0;
      for (size_t i = 0; i < n; ++i) positions |= (text[i] == '#' ? 1u : 0u) << i;
      ASSERT_EQ(positionsInFirstBlock(text, n, '#'), positions) << n << " of " << text.size();
    }
  }
}

// A line end sought from near it, a few bytes on or a few blocks, in
// longer texts than the plain loop above takes: every start, every end.
TEST(Scan, FindsTheNearByteInLongerTexts) {
  std::mt19937 random(64);
  for (int round = 0; round < 60; ++round) {
    std::string text(64 + random() % 200, 'x');
    for (size_t hits = random() % 5; hits > 0; --hits) text[random() % text.size()] = '\n';
    for (size_t from = 0; from <= text.size(); ++from) {
      for (size_t to = from; to <= text.size(); to += 1 + random() % 9) {
        size_t plain = from;
        while (plain < to && text[plain] != '\n') ++plain;
        ASSERT_EQ(findNearByte(text, from, to, '\n'), plain) << from << " to " << to;
      }
    }
  }
}

// The pieces as a reader makes them: up to and including a c, or limit
// bytes, whichever comes first.
size_t plainPieces(const std::string& text, char c, size_t limit) {
  size_t pieces = 0;
  for (size_t at = 0; at < text.size(); ++pieces) {
    size_t length = 0;
    while (length < limit && at < text.size()) {
      ++length;
      if (text[at++] == c) break;
    }
  }
  return pieces;
}

// What a plain loop finds before to: the end of the last line, the pieces
// of the lines up to it and their line ends.
Lines plainLines(const std::string& text, size_t to, char c, size_t limit) {
  const size_t end = to == 0 ? 0 : text.rfind(c, to - 1) + 1;  // npos + 1 is 0
  const std::string lines = text.substr(0, end);
  return Lines{end, plainPieces(lines, c, limit),
               static_cast<size_t>(std::count(lines.begin(), lines.end(), c))};
}

void expectSameLines(const Lines& found, const Lines& plain) {
  EXPECT_EQ(found.end, plain.end);
  EXPECT_EQ(found.pieces, plain.pieces);
  EXPECT_EQ(found.count, plain.count);
}

// Runs of every length around the limit and around the blocks, at every
// alignment, with c sparse and dense, ending at the text's end or inside it.
TEST(Scan, CompleteLinesAgreeWithAPlainLoop) {
  std::mt19937 random(599);
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    const size_t runs = random() % 12;
    for (size_t i = 0; i < runs; ++i) {
      const size_t length = random() % 3 == 0 ? random() % 1400 : random() % 70;
      text.append(length, 'x');
      if (random() % 8 != 0) text.push_back('\n');
    }
    for (size_t to : {text.size(), random() % (text.size() + 1)}) {
      for (size_t limit : {64, 65, 127, 128, 200, 599}) {
        SCOPED_TRACE("round " + std::to_string(round) + " limit " + std::to_string(limit) + " to " +
                     std::to_string(to));
        expectSameLines(completeLines(text, to, '\n', limit), plainLines(text, to, '\n', limit));
        if (::testing::Test::HasFailure()) return;
      }
    }
  }
}

// Texts dense with c, long enough that the per-lane counts are emptied
// several times on the way: every byte c, every other, every fourth.
TEST(Scan, CompleteLinesCountDenseTextsExactly) {
  for (size_t length : {size_t{4031}, size_t{4032}, size_t{4033}, size_t{16200}}) {
    for (size_t every : {1, 2, 4}) {
      std::string text(length, 'x');
      for (size_t i = 0; i < length; i += every) text[i] = '\n';
      SCOPED_TRACE(std::to_string(length) + " every " + std::to_string(every));
      expectSameLines(completeLines(text, length, '\n', 64), plainLines(text, length, '\n', 64));
    }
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

// findText's forward scan never backs up, so for a doubled character it
// stops where the doubled character first stands.
TEST(Scan, DoubledIsWhereFindTextStops) {
  std::mt19937 random(2026);
  const std::string alphabet = "[[]]\t ab";
  for (int trial = 0; trial < 4000; ++trial) {
    std::string text(random() % 70, ' ');
    for (char& c : text) c = alphabet[random() % alphabet.size()];
    size_t from = random() % (text.size() + 1);
    for (char c : {'[', ']'}) {
      long expected = findTextFrom(text, std::string(2, c), from);
      size_t found = findDoubled(text, from, c);
      ASSERT_EQ(found == npos ? -1L : static_cast<long>(found), expected)
          << "\"" << text << "\" from " << from << " for " << c;
    }
  }
}

// Long texts, where the scan takes 64 bytes a step past blocks without c:
// single c scattered at random, one doubled c at every place, found from
// several starts.
TEST(Scan, FindsTheDoubledCharacterInALongText) {
  std::mt19937 random(31);
  for (size_t length : {size_t{17}, size_t{80}, size_t{81}, size_t{150}, size_t{300}}) {
    for (size_t pair = 0; pair < length; ++pair) {
      std::string text(length, 'a');
      for (size_t i = 0; i < length; i += 1 + random() % 40) text[i] = '[';
      for (size_t i = 1; i < length; ++i) {
        if (text[i] == '[' && text[i - 1] == '[') text[i] = 'a';  // the scattered ones stand single
      }
      if (pair + 1 < length) text[pair] = text[pair + 1] = '[';
      for (size_t from = 0; from <= length; from += 1 + random() % 9) {
        size_t plain = npos;
        for (size_t i = from; i + 1 < length; ++i) {
          if (text[i] == '[' && text[i + 1] == '[') {
            plain = i;
            break;
          }
        }
        ASSERT_EQ(findDoubled(text, from, '['), plain) << "\"" << text << "\" from " << from;
      }
    }
  }
}

static_assert(ByteSet{'a', 'b', 'a'}.size() == 2 && ByteSet{'a', 'b'}.contains('b'),
              "a set is made at compile time, and a repeated member counts once");

TEST(Scan, EmptySetAndEmptyRangeFindNothing) {
  EXPECT_EQ(findAnyOf("abc", 0, 3, ByteSet{}), 3u);
  EXPECT_EQ(findAnyOf("abc", 2, 2, ByteSet{'c'}), 2u);
  EXPECT_EQ(findByte("abc", 3, 3, 'c'), 3u);
  EXPECT_EQ(findAnyOf("abc", 3, 1, ByteSet{'a', 'c'}), 1u);  // a start past the end finds nothing
  EXPECT_EQ(findByte("abc", 3, 1, 'a'), 1u);
  EXPECT_EQ(findDoubled("a", 0, 'a'), npos);
  expectSameLines(completeLines("", 0, '\n', 599), Lines{});
  expectSameLines(completeLines("ab\n", 2, '\n', 599),
                  Lines{});  // a line end at to is not before it
}

}  // namespace
}  // namespace vantorell::scan
