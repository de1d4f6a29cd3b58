#include <gtest/gtest.h>

#include <string>

#include "core/memory_platform.h"
#include "driver/passes.h"
#include "driver/run_control.h"
#include "session.h"

namespace vantorell {
namespace {

// Each document run of a repeated series registers the template's columns
// again; the table must neither grow nor change the totals.
TEST(RepeatedRuns, ColumnsAreNotRegisteredTwice) {
  MemoryPlatform os;
  os.files["in.txt"] =
      "[[c 1 ]]\n"
      "[[ 2 ]]\n"
      "[[t TOT ]]\n"
      "[[c 5 ]] no total for this column\n"
      "[[ TOT*10 ]]\n";
  Session s(os);
  s.program.names.inputName = "in.txt";
  s.program.names.outputName = "out.txt";
  const int runs = 300;
  for (int run = 0; run < runs; ++run) runDocument(s);
  closeKeptFiles(s);  // the document reaches its file when the program ends
  const std::string document =
      "1       \n"
      "2      \n"
      "3         \n"
      "5        no total for this column\n"
      "30          \n";
  std::string expected;
  for (int run = 0; run < runs; ++run) expected += document;
  EXPECT_EQ(os.files["out.txt"], expected);
  EXPECT_EQ(s.program.columns.entries.size(), 1u);
  ASSERT_NE(findColumn(s.program.columns, 0), nullptr);
  EXPECT_EQ(findColumn(s.program.columns, 0)->open.size(), 1u);  // the C field without a T field
}

}  // namespace
}  // namespace vantorell
