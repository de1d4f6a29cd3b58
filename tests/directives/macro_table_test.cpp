#include "directives/macro_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace vantorell {
namespace {

// The names of the entries in the table's order, as nameBelow tells it.
std::vector<std::string> namesInOrder(const MacroTable& table) {
  std::vector<const MacroEntry*> entries;
  for (const MacroEntry& entry : table.entries) entries.push_back(&entry);
  std::sort(entries.begin(), entries.end(),
            [](const MacroEntry* a, const MacroEntry* b) { return nameBelow(*a, *b); });
  std::vector<std::string> names;
  for (const MacroEntry* entry : entries) names.push_back(entry->name);
  return names;
}

TEST(MacroTable, OrderIsByNameWhateverTheOrderOfDefinition) {
  MacroTable table;
  defineMacro(table, "MID", "m");
  defineMacro(table, "LOW", "l");
  defineMacro(table, "TOP", "t");
  EXPECT_EQ(table.entries[0].name, "MID");
  EXPECT_EQ(namesInOrder(table), (std::vector<std::string>{"LOW", "MID", "TOP"}));
}

TEST(MacroTable, RedefiningReplacesTheBody) {
  MacroTable table;
  EXPECT_FALSE(table.macrosDefined());
  EXPECT_EQ(findMacro(table, "A"), std::nullopt);
  defineMacro(table, "A", "first");
  defineMacro(table, "", "empty name");
  defineMacro(table, "A", "second");
  defineMacro(table, "", "");
  EXPECT_TRUE(table.macrosDefined());
  ASSERT_EQ(table.entries.size(), 2u);
  ASSERT_TRUE(findMacro(table, "A"));
  EXPECT_EQ(table.entries[*findMacro(table, "A")].body, "second");
  ASSERT_TRUE(findMacro(table, ""));
  EXPECT_EQ(table.entries[*findMacro(table, "")].body, "");
}

TEST(MacroTable, NamesCompareAsUnsignedBytes) {
  MacroTable table;
  for (const char* name : {"abc", "ABC", " abc", "ab", "ab\x80", "abz", "\xff", ""}) {
    defineMacro(table, name, name);
  }
  EXPECT_EQ(table.entries.size(), 8u);
  EXPECT_EQ(namesInOrder(table),
            (std::vector<std::string>{"", " abc", "ABC", "ab", "abc", "abz", "ab\x80", "\xff"}));
  EXPECT_EQ(findMacro(table, "Abc"), std::nullopt);
  EXPECT_EQ(findMacro(table, "ab\x80"), 4);
}

// Names that agree in whole words of eight bytes and differ after them, in
// a byte above 0x7f or in a zero byte, order their entries as the library's
// texts compare.
TEST(MacroTable, NamesOrderEntriesAsTheLibraryComparesThem) {
  using namespace std::string_literals;
  const std::string word = "abcdefgh";
  const std::vector<std::string> names = {
      ""s,
      "a"s,
      "b"s,
      "\x80"s,
      word,
      word + "x"s,
      word + "\0"s,
      word + word,
      word + "abcdefgi"s,
      word + "abcdef\xffh"s,
      word + word + "\x80"s,
      word + word + "\x7f"s,
      "abcdefg\x80"s + word,
      "abcdefg\x01"s + word,
  };
  for (const std::string& a : names) {
    for (const std::string& b : names) {
      EXPECT_EQ(nameBelow(MacroEntry{a, "body"}, MacroEntry{b, "body"}),
                std::string_view(a).compare(b) < 0)
          << a.size() << "-byte " << a << " against " << b.size() << "-byte " << b;
    }
  }
}

// The order of two entries is that of their names: zero bytes, prefixes,
// high bytes, long names.
TEST(MacroTable, EntriesCompareAsTheirNames) {
  using namespace std::string_literals;
  const std::vector<std::string> names = {
      ""s,         "\0"s,       "\0\0"s,     "a"s,          "a\0"s,       "a\0b"s,
      "ab"s,       "abcdefgh"s, "abcdefg"s,  "abcdefgh\0"s, "abcdefghi"s, "abcdefghij"s,
      "abcdefgi"s, "\x80"s,     "\xff\xff"s, "\xff"s,       "zq0538x"s,   "zq0539x"s};
  MacroTable table;
  for (const std::string& name : names) defineMacro(table, name, "body");
  for (const MacroEntry& a : table.entries) {
    for (const MacroEntry& b : table.entries) {
      EXPECT_EQ(nameBelow(a, b), std::string_view(a.name).compare(b.name) < 0)
          << a.name.size() << "-byte " << a.name << " against " << b.name.size() << "-byte "
          << b.name;
    }
  }
}

// Definitions in a random order over names that begin one another, end in
// zero bytes, or reach past the index's depth: the table answers as a plain
// map of the last bodies does.
TEST(MacroTable, FindAnswersAsAMapOfTheLastBodies) {
  std::mt19937 random(7);
  const std::string alphabet("ab\x90\0", 4);
  for (int round = 0; round < 100; ++round) {
    MacroTable table;
    std::map<std::string, std::string> model;
    std::vector<std::string> names;
    for (int i = 0; i < 40; ++i) {
      std::string name;
      size_t length = random() % 5 == 0 ? MacroIndex::kDepth - 1 + random() % 4 : random() % 4;
      for (size_t k = 0; k < length; ++k) {
        name.push_back(k < 12 && length > 4 ? 'a' : alphabet[random() % alphabet.size()]);
      }
      names.push_back(name);
      if (random() % 2) {
        std::string body = std::to_string(i);
        defineMacro(table, name, body);
        model[name] = body;
      }
    }
    ASSERT_EQ(table.entries.size(), model.size());
    for (const std::string& name : names) {
      std::optional<MacroId> id = findMacro(table, name);
      auto expected = model.find(name);
      ASSERT_EQ(id.has_value(), expected != model.end()) << round << " " << name;
      if (id) {
        EXPECT_EQ(table.entries[*id].name, name);
        EXPECT_EQ(table.entries[*id].body, expected->second);
      }
    }
    std::vector<std::string> modelOrder;
    for (const auto& [name, body] : model) modelOrder.push_back(name);
    EXPECT_EQ(namesInOrder(table), modelOrder) << round;
  }
}

// Names of every length up to past twice the index's depth, each beginning
// the next, with zero and high bytes: each is found, and no name that
// differs from one in its first or last byte or adds a byte to the longest.
TEST(MacroTable, FindsANameOfEveryLengthAndNoNearOne) {
  MacroTable table;
  std::map<std::string, MacroId> model;
  std::string name;
  for (size_t length = 1; length <= 2 * MacroIndex::kDepth + 2; ++length) {
    const char bytes[] = {'\0', '\xe9', static_cast<char>('a' + length)};
    name.push_back(bytes[length % 3]);
    defineMacro(table, name, name);
    model.emplace(name, static_cast<MacroId>(model.size()));
  }
  std::vector<std::string> probes;
  for (const auto& [known, id] : model) {
    probes.push_back(known);
    std::string other = known;
    other.back() = static_cast<char>(other.back() + 1);
    probes.push_back(other);
    other = known;
    other.front() = 'z';
    probes.push_back(other);
    probes.push_back(known + std::string(1, '\0'));
  }
  for (const std::string& probe : probes) {
    const auto expected = model.find(probe);
    const std::optional<MacroId> id = findMacro(table, probe);
    ASSERT_EQ(id.has_value(), expected != model.end()) << probe.size() << "-byte " << probe;
    if (id) {
      EXPECT_EQ(*id, expected->second) << probe.size() << "-byte " << probe;
    }
  }
}

// A body makes no name where it is put in when it refers to no parameter,
// none of its bytes begins a name, and no name reaches into it: its first
// byte ends none, its first two stand in none after the name's first byte,
// and a body of one byte stands in none after the first. Each new body is
// judged again, and every body when a new name may reach into more. Long
// bodies and names of more first bytes than a block scan takes at once are
// judged alike, and whether a body holds a '$' is told with it.
TEST(MacroTable, JudgesWhetherABodyCanMakeAName) {
  struct Case {
    std::string body;
    bool makesNoName;
  };
  const Case cases[] = {
      {"plain text", true},
      {"x", true},
      {"Zx", true},
      {"xZ9", true},
      {"", false},
      {"x$1", false},
      {"$", false},
      {"a@b", false},
      {"#", false},
      {"Z", false},
      {"9x", false},
      {"Z9x", false},
      {"@", false},
      {"plain", true},
      {"a plain body longer than two blocks", true},
      {"a body longer than two blocks, then $1", false},
      {"a body longer than two blocks, then #", false},
  };
  for (const bool moreFirstBytes : {false, true}) {
    MacroTable table;
    defineMacro(table, "@A@", "a");
    defineMacro(table, "#Z9", "z");
    if (moreFirstBytes) {
      for (const char* name : {"%%", "&&", "!!"}) defineMacro(table, name, "-");
    }
    defineMacro(table, "@B@", "first");
    const MacroId id = *findMacro(table, "@B@");
    for (const Case& c : cases) {
      defineMacro(table, "@B@", c.body);
      const MacroEntry& entry = table.entries[static_cast<size_t>(id)];
      EXPECT_EQ(entry.bodyMakesNoName, c.makesNoName) << c.body;
      EXPECT_EQ(entry.bodyHasReference, c.body.find('$') != std::string::npos) << c.body;
    }
  }
  MacroTable table;
  defineMacro(table, "@A@", "a");
  defineMacro(table, "#Z9", "z");
  defineMacro(table, "@B@", "first");
  const MacroId id = *findMacro(table, "@B@");
  // A new name in which the body's first two bytes stand after its first.
  defineMacro(table, "@B@", "Qx");
  EXPECT_TRUE(table.entries[static_cast<size_t>(id)].bodyMakesNoName);
  defineMacro(table, "zQx", "q");
  EXPECT_FALSE(table.entries[static_cast<size_t>(id)].bodyMakesNoName);
}

// A new body replaces the old one however near it is: of every length up to
// past two words, one that differs from it in a single byte, wherever that
// stands, and one that adds a zero byte to it.
TEST(MacroTable, RedefiningWithANearBodyReplacesIt) {
  MacroTable table;
  for (size_t length = 0; length <= 2 * sizeof(uint64_t) + 3; ++length) {
    std::string body;
    for (size_t i = 0; i < length; ++i) body.push_back(static_cast<char>('a' + i));
    std::vector<std::string> near{body + std::string(1, '\0')};
    for (size_t at = 0; at < length; ++at) {
      near.push_back(body);
      near.back()[at] = static_cast<char>(near.back()[at] ^ 0x80);
    }
    for (const std::string& other : near) {
      defineMacro(table, "A", body);
      defineMacro(table, "A", other);
      EXPECT_EQ(table.entries[*findMacro(table, "A")].body, other) << length;
      defineMacro(table, "A", body);
      EXPECT_EQ(table.entries[*findMacro(table, "A")].body, body) << length;
    }
  }
}

// Ascending names, the order in which a template most often defines them.
TEST(MacroTable, ManyAscendingNames) {
  MacroTable table;
  constexpr int kCount = 100000;
  char name[16];
  for (int i = 0; i < kCount; ++i) {
    std::snprintf(name, sizeof name, "M%06d", i);
    defineMacro(table, name, "b");
  }
  ASSERT_EQ(table.entries.size(), static_cast<size_t>(kCount));
  for (int i = 0; i < kCount; ++i) {
    std::snprintf(name, sizeof name, "M%06d", i);
    ASSERT_EQ(findMacro(table, name), i);
    if (i > 0) {
      ASSERT_TRUE(nameBelow(table.entries[i - 1], table.entries[i])) << name;
    }
  }
  defineMacro(table, "M050000", "new");
  EXPECT_EQ(table.entries[50000].body, "new");
  EXPECT_EQ(findMacro(table, "M050000"), 50000);
  EXPECT_EQ(findMacro(table, "M050000x"), std::nullopt);
  EXPECT_EQ(table.longestName, 7u);
}

}  // namespace
}  // namespace vantorell
