#include "directives/macro_table.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace vantorell {
namespace {

std::vector<std::string> namesInOrder(const MacroTable& table) {
  std::vector<std::string> names;
  for (MacroId id : macrosInOrder(table)) names.push_back(table.entries[id].name);
  return names;
}

// The walk down the tree itself, to check the shortcut that findMacro takes.
MacroId walkDown(const MacroTable& table, const std::string& name, bool& found) {
  found = false;
  MacroId at = 0;
  for (;;) {
    const MacroEntry& e = table.entries[at];
    if (e.name == name) {
      found = true;
      return at;
    }
    MacroId next = e.name < name ? e.higher : e.lower;
    if (next == kNoMacro) return at;
    at = next;
  }
}

TEST(MacroTable, ShapeFollowsTheOrderOfDefinition) {
  MacroTable table;
  defineMacro(table, "MID", "m");
  defineMacro(table, "LOW", "l");
  defineMacro(table, "TOP", "t");
  const MacroEntry& root = table.entries[0];
  EXPECT_EQ(root.name, "MID");
  EXPECT_EQ(table.entries[root.lower].name, "LOW");
  EXPECT_EQ(table.entries[root.higher].name, "TOP");
  EXPECT_EQ(namesInOrder(table), (std::vector<std::string>{"LOW", "MID", "TOP"}));
}

TEST(MacroTable, RedefiningReplacesTheBody) {
  MacroTable table;
  EXPECT_FALSE(table.macrosDefined);
  defineMacro(table, "A", "first");
  defineMacro(table, "", "empty name");
  defineMacro(table, "A", "second");
  defineMacro(table, "", "");
  EXPECT_TRUE(table.macrosDefined);
  ASSERT_EQ(table.entries.size(), 2u);
  EXPECT_EQ(table.entries[findMacro(table, "A")].body, "second");
  EXPECT_TRUE(table.macroFound);
  EXPECT_EQ(table.entries[findMacro(table, "")].body, "");
  EXPECT_TRUE(table.macroFound);
}

TEST(MacroTable, NamesCompareAsUnsignedBytes) {
  MacroTable table;
  for (const char* name : {"abc", "ABC", " abc", "ab", "ab\x80", "abz", "\xff", ""}) {
    defineMacro(table, name, name);
  }
  EXPECT_EQ(table.entries.size(), 8u);
  EXPECT_EQ(namesInOrder(table),
            (std::vector<std::string>{"", " abc", "ABC", "ab", "abc", "abz", "ab\x80", "\xff"}));
  findMacro(table, "Abc");
  EXPECT_FALSE(table.macroFound);
}

// findMacro ends where the walk from the root ends, found or not, for any
// order of definition.
TEST(MacroTable, FindEndsWhereTheWalkEnds) {
  std::mt19937 random(7);
  for (int round = 0; round < 50; ++round) {
    MacroTable table;
    std::vector<std::string> names;
    for (int i = 0; i < 40; ++i) {
      std::string name;
      size_t length = random() % 4;
      for (size_t k = 0; k < length; ++k) name.push_back("ab\x90"[random() % 3]);
      names.push_back(name);
      if (random() % 2) defineMacro(table, name, "x");
    }
    if (!table.macrosDefined) continue;
    for (const std::string& name : names) {
      bool found = false;
      MacroId expected = walkDown(table, name, found);
      EXPECT_EQ(findMacro(table, name), expected) << round << " " << name;
      EXPECT_EQ(table.macroFound, found);
    }
  }
}

// Ascending names make a chain as deep as it is long; nothing recurses along it.
TEST(MacroTable, LongChainOfAscendingNames) {
  MacroTable table;
  constexpr int kCount = 100000;
  char name[16];
  for (int i = 0; i < kCount; ++i) {
    std::snprintf(name, sizeof name, "M%06d", i);
    defineMacro(table, name, "b");
  }
  MacroId at = 0;
  int depth = 1;
  while (table.entries[at].higher != kNoMacro) {
    EXPECT_EQ(table.entries[at].lower, kNoMacro);
    at = table.entries[at].higher;
    ++depth;
  }
  EXPECT_EQ(depth, kCount);
  std::vector<MacroId> order = macrosInOrder(table);
  ASSERT_EQ(order.size(), static_cast<size_t>(kCount));
  EXPECT_EQ(order.back(), kCount - 1);
  defineMacro(table, "M050000", "new");
  EXPECT_EQ(table.entries[50000].body, "new");
  EXPECT_EQ(findMacro(table, "M050000x"), 50001);  // below M050001, which has no lower subtree
  EXPECT_FALSE(table.macroFound);
}

}  // namespace
}  // namespace vantorell
