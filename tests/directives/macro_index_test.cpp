// The searches for the next place where a macro name may begin skip text by
// blocks while the names and stops begin with few distinct bytes; they must
// stop exactly where a byte-by-byte look would.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "directives/macro_table.h"

namespace vantorell {
namespace {

TEST(MacroIndex, NextMarkStopsWhereAByteByByteLookWould) {
  std::mt19937 random(1222);
  const std::string alphabet = "abcdez@#[ \n\t\x80\xff";
  for (size_t firstBytes : {0u, 1u, 2u, 4u, 5u, 9u}) {
    MacroTable table;
    std::string starts;
    for (size_t i = 0; i < firstBytes; ++i) {
      std::string name(1, alphabet[i]);
      name.push_back('q');
      name.append(std::to_string(i));
      defineMacro(table, name, "body");
      starts += alphabet[i];
    }
    defineMacro(table, "", "no name");  // begins nowhere
    for (int trial = 0; trial < 200; ++trial) {
      std::string text(random() % 80, ' ');
      for (char& c : text) c = alphabet[random() % alphabet.size()];
      for (size_t at = 0; at <= text.size(); ++at) {
        size_t to = at + random() % (text.size() - at + 1);
        // The search for marks stops at the table's stops, '#' and '[', and at a
        // first byte of a name unless the two bytes there begin no name.
        size_t mark = at;
        while (
            mark < to && text[mark] != '#' && text[mark] != '[' &&
            (starts.find(text[mark]) == std::string::npos || !table.index.mayBeginAt(text, mark))) {
          ++mark;
        }
        ASSERT_EQ(table.index.nextMark(text, at, to), mark)
            << firstBytes << " first bytes, text \"" << text << "\" from " << at << " to " << to;
      }
    }
  }
}

// The names found in a part of a text are those that begin in it, each as
// often as it occurs there, however far beyond the part they reach.
TEST(MacroIndex, NamesInFindsEveryUseThatBeginsInThePart) {
  std::mt19937 random(2312);
  const std::string alphabet = "ab\x80";
  for (int round = 0; round < 300; ++round) {
    MacroTable table;
    std::vector<std::string> names;
    for (int i = 0; i < 6; ++i) {
      std::string name(random() % 4 == 0 ? MacroIndex::kDepth + random() % 3 : random() % 4, 'a');
      for (char& c : name) c = alphabet[random() % alphabet.size()];
      if (!name.empty() && !findMacro(table, name)) names.push_back(name);
      defineMacro(table, name, "body");
    }
    std::string text(random() % 40, ' ');
    for (char& c : text) c = alphabet[random() % alphabet.size()];
    const size_t from = random() % (text.size() + 1);
    const size_t to = from + random() % (text.size() - from + 2);  // at times beyond the end
    std::vector<NameUse> uses = {{kNoMacro, 0}};                   // replaced, not added to
    table.index.namesIn(table.entries, text, from, to, uses);
    std::vector<std::pair<size_t, std::string>> found;
    for (const NameUse& use : uses) {
      found.emplace_back(use.at, table.entries[static_cast<size_t>(use.id)].name);
    }
    // Place by place, as the uses come.
    ASSERT_TRUE(std::is_sorted(found.begin(), found.end(),
                               [](const auto& x, const auto& y) { return x.first < y.first; }));
    std::vector<std::pair<size_t, std::string>> expected;
    for (size_t at = from; at < std::min(to, text.size()); ++at) {
      for (const std::string& n : names) {
        if (text.compare(at, n.size(), n) == 0) expected.emplace_back(at, n);
      }
    }
    std::sort(found.begin(), found.end());
    std::sort(expected.begin(), expected.end());
    ASSERT_EQ(found, expected) << "text \"" << text << "\" from " << from << " to " << to;
  }
}

// The index compares the first bytes of a name as words filled out with
// zero bytes: a name that ends in zero bytes is not a shorter one, and is
// not found where the text ends before its zero bytes.
TEST(MacroIndex, NamesEndingInZeroBytesAreTheirOwn) {
  using namespace std::string_literals;
  MacroTable table;
  const std::vector<std::string> names = {"a"s, "a\0"s, "a\0\0"s, "\0\0"s,
                                          std::string(MacroIndex::kDepth, '\0') + "b"};
  for (const std::string& name : names) defineMacro(table, name, "body");
  const std::vector<std::string> texts = {"a"s, "a\0"s, "xa\0\0"s, "\0a\0\0\0"s,
                                          std::string(MacroIndex::kDepth + 1, '\0') + "b"};
  for (const std::string& text : texts) {
    std::vector<NameUse> uses;
    table.index.namesIn(table.entries, text, 0, text.size(), uses);
    std::vector<std::string> found;
    for (const NameUse& use : uses) {
      found.push_back(table.entries[static_cast<size_t>(use.id)].name);
    }
    std::vector<std::string> expected;
    for (size_t at = 0; at < text.size(); ++at) {
      for (const std::string& n : names) {
        if (text.compare(at, n.size(), n) == 0) expected.push_back(n);
      }
    }
    std::sort(found.begin(), found.end());
    std::sort(expected.begin(), expected.end());
    ASSERT_EQ(found, expected) << text.size() << " bytes";
  }
}

// The quick test before the walk of the index may only rule out places
// where no name begins.
TEST(MacroIndex, MayBeginAtIsTrueWhereverANameOccurs) {
  MacroTable table;
  const std::vector<std::string> names = {"a", "ab", "abc", "b@", "@@x", "zz", "\xffq"};
  for (const std::string& name : names) defineMacro(table, name, "body");
  std::mt19937 random(7);
  const std::string alphabet = "abz@q\xff";
  for (int trial = 0; trial < 500; ++trial) {
    std::string text(1 + random() % 30, ' ');
    for (char& c : text) c = alphabet[random() % alphabet.size()];
    for (size_t at = 0; at < text.size(); ++at) {
      bool occurs = false;
      for (const std::string& name : names) occurs |= text.compare(at, name.size(), name) == 0;
      if (occurs) {
        ASSERT_TRUE(table.index.mayBeginAt(text, at)) << text << " at " << at;
      }
    }
  }
}

// Names longer than the index's depth that share their start, many of them
// beginning one another, defined in a random order while texts are looked
// at: every place must give exactly the names that occur there.
TEST(MacroIndex, FindsEveryLongNameThatOccurs) {
  std::mt19937 random(2212);
  const std::string start(MacroIndex::kDepth, 'y');
  const std::string alphabet = "yz";
  MacroTable table;
  std::vector<std::string> names;
  for (int round = 0; round < 300; ++round) {
    std::string name = random() % 4 == 0 ? std::string(1 + random() % 20, 'y') : start;
    for (size_t extra = random() % 8; extra > 0; --extra) name += alphabet[random() % 2];
    if (!findMacro(table, name)) names.push_back(name);
    defineMacro(table, name, "body");

    std::string text = start.substr(0, random() % (start.size() + 1));
    for (size_t extra = random() % 12; extra > 0; --extra) text += alphabet[random() % 2];
    for (size_t at = 0; at < text.size(); ++at) {
      std::vector<NameUse> uses;
      table.index.namesIn(table.entries, text, at, at + 1, uses);
      std::vector<std::string> found;
      for (const NameUse& use : uses) {
        EXPECT_EQ(use.at, at);
        found.push_back(table.entries[static_cast<size_t>(use.id)].name);
      }
      std::vector<std::string> expected;
      for (const std::string& n : names) {
        if (text.compare(at, n.size(), n) == 0) expected.push_back(n);
      }
      std::sort(found.begin(), found.end());
      std::sort(expected.begin(), expected.end());
      ASSERT_EQ(found, expected) << "text \"" << text << "\" at " << at;
    }
  }
}

}  // namespace
}  // namespace vantorell
