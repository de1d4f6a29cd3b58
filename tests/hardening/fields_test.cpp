// Calculation fields at the limits: huge number formats, wide fields, long
// columns, bytes of every value around fields, message devices that fail.
#include <gtest/gtest.h>

#include <string>

#include "memory_run.h"

namespace vantorell::hardening {
namespace {

// The output of a template whose document is its first line (every later
// line holds only a field, so the line is easy to tell apart).
std::string documentOf(const std::string& templateText) {
  MemoryRun run = runInMemory(templateText);
  EXPECT_EQ(run.status, 0) << templateText.substr(0, 40);
  return run.output();
}

TEST(NumberFormat, HugeWidthsAndPrecisionsAreBounded) {
  // An F format keeps seven characters, and widths and precisions
  // beyond a line's 599 characters are taken as 599.
  const std::string wide = documentOf("[[F99999999999.99]] [[ 1 ]]\n");
  EXPECT_EQ(wide,
            std::string(19, ' ') + " " + std::string(591, ' ') + "1" + std::string(7, ' ') + "\n");
  const std::string precise = documentOf("[[F.999999T]][[ 1 ]]\n");
  EXPECT_EQ(precise, std::string(13, ' ') + "1." + std::string(599, '0') + "\n");
}

TEST(NumberFormat, TheLargestValuesFitTheNumberText) {
  const std::string huge(400, '9');  // infinity
  const std::string big(300, '9');   // a 300-digit number
  EXPECT_EQ(documentOf("[[F599.599T]][[ " + big + " ]]\n").size(), 13 + 300 + 1 + 599 + 1);
  const std::string infinite = documentOf("[[ " + huge + " ]]\n");
  EXPECT_EQ(infinite, "inf" + std::string(403, ' ') + "\n");
}

TEST(WideFields, AreFilledToTheirWholeWidth) {
  const std::string field = "[[ 1" + std::string(580, ' ') + "]]";
  EXPECT_EQ(documentOf(field + "\n"), std::string("1").append(field.size() - 1, ' ').append("\n"));
  // Wider than a piece of a line: no piece holds both brackets, so no field.
  const std::string tooWide = "[[ 1" + std::string(3000, ' ') + "]]\n";
  EXPECT_EQ(documentOf(tooWide), tooWide);
}

TEST(LongColumns, SumBeyondSixteenBitLineNumbers) {
  std::string text = "[[C 1 ]]\n";
  for (int i = 0; i < 100000; ++i) text += "[[ 1 ]]\n";
  text += "[[T X ]]\n[[ X ]]\n";
  std::string expected = "1       \n";
  for (int i = 0; i < 100000; ++i) expected += "1      \n";
  expected += "100001  \n100001 \n";
  EXPECT_EQ(documentOf(text), expected);
}

TEST(HostileBytes, AroundAndInsideFields) {
  const std::string text("\0\xff[[ 2*3 ]]\x80\x01\n[[ 1\0+2 ]]\n", 25);
  const std::string expected = std::string("\0\xff", 2) + "6" + std::string(8, ' ') + "\x80\x01\n" +
                               "1" + std::string(9, ' ') + "\n";
  EXPECT_EQ(documentOf(text), expected);
}

TEST(MessageDevices, ThatFailLoseTheMessageNotTheDocument) {
  MemoryRunSetup setup;
  setup.templateText = "[[M nowhere]][[M " + std::string(500, 'n') + "]][[P lost]]\ntext\n";
  setup.unwritable = {std::string(500, 'n')};
  MemoryRun run = runInMemory(setup);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output(), std::string(13 + 506 + 10, ' ') + "\ntext\n");
  EXPECT_EQ(run.os->files.count("nowhere"), 0u);
  EXPECT_EQ(run.os->consoleText().find("lost"), std::string::npos);
}

}  // namespace
}  // namespace vantorell::hardening
