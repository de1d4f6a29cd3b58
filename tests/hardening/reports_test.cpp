// Reports stay bounded however often a line repeats a fault and however
// long macros make it.
#include <gtest/gtest.h>

#include <string>

#include "memory_run.h"

namespace vantorell::hardening {
namespace {

const std::string kInvalid = "Macro Error:-\nInvalid parameter number\non line:-\n";
const std::string kNotShown = "Further reports of this kind on this line are not shown\n";

size_t count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(Reports, OfOneKindAreBoundedForEachLine) {
  // A body of one character: the search goes on right after each use, so
  // every one of the 290 uses is replaced and reported.
  std::string uses;
  for (int i = 0; i < 290; ++i) uses += "M ";
  MemoryRun run = runInMemory("#define M,,$\n" + uses + "\nM\n");
  EXPECT_EQ(run.status, 0);
  const std::string errors = run.errors();
  EXPECT_EQ(count(errors, kInvalid), 201u);  // 200 for the long line, 1 for the next
  EXPECT_EQ(count(errors, "vantorell: in.txt:2: Macro: Invalid parameter number\n"), 200u);
  EXPECT_EQ(count(errors, kNotShown), 1u);
  // The summary counts the reports that were not shown as well.
  EXPECT_TRUE(errors.ends_with(kNotShown + kInvalid + "M\n" +
                               "vantorell: in.txt:3: Macro: Invalid parameter number\n" +
                               "vantorell: 291 reports (291 Macro)\n"));
}

TEST(Reports, ShowTheStartOfALineThatMacrosMadeLong) {
  const std::string body(580, 'w');
  MemoryRun run = runInMemory("#define A,," + body + "\n#define B,,$9\nA A B\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.errors(), kInvalid + body + " " + body.substr(0, 18) + "\n" +
                              "vantorell: in.txt:3: Macro: Invalid parameter number\n" +
                              "vantorell: 1 report (1 Macro)\n");
  EXPECT_EQ(run.output(), body + " " + body + " \n");
}

}  // namespace
}  // namespace vantorell::hardening
