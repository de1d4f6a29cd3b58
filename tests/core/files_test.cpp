// A kept copy's decoded text follows every change to the copy.
#include "core/files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantorell {
namespace {

TEST(FileCopy, DecodedTextFollowsEveryChange) {
  enum class Step { Start, Add, Append };
  struct Case {
    Step step;
    std::string bytes;
    std::string decoded;  // after the step
  };
  const std::vector<Case> cases = {
      {Step::Start, "", ""},
      {Step::Add, "one\r\n", "one\n"},
      {Step::Add, "two\r", "one\ntwo\r"},
      {Step::Add, "\nthree\x1a", "one\ntwo\nthree"},
      {Step::Start, "", ""},
      {Step::Append, "plain\n", "plain\n"},
      {Step::Append, "a\r\r\n", "plain\na\r\n"},
      {Step::Append, "b\n", "plain\na\r\nb\n"},
      {Step::Add, std::string(40, 'x'), ""},  // past the limit: the copy is given up
  };
  FileCopy copy;
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    if (c.step == Step::Start) copy.start();
    if (c.step == Step::Add) copy.add(c.bytes.data(), c.bytes.size(), 32);
    if (c.step == Step::Append) copy.append(c.bytes.data(), c.bytes.size());
    EXPECT_EQ(copy.decodedText(), c.decoded) << "step " << i;
    EXPECT_EQ(copy.decodedText(), c.decoded) << "step " << i << ", asked again";
  }
  EXPECT_FALSE(copy.whole);
}

}  // namespace
}  // namespace vantorell
