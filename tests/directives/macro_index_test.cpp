// The search for the next place where a macro name may begin skips text by
// blocks while the names begin with few distinct bytes; it must stop exactly
// where a byte-by-byte look would.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "directives/macro_table.h"

namespace vantorell {
namespace {

TEST(MacroIndex, NextStartStopsWhereAByteByByteLookWould) {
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
        size_t expected = at;
        while (expected < to && starts.find(text[expected]) == std::string::npos) ++expected;
        ASSERT_EQ(table.index.nextStart(text, at, to), expected)
            << firstBytes << " first bytes, text \"" << text << "\" from " << at << " to " << to;
      }
    }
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

}  // namespace
}  // namespace vantorell
