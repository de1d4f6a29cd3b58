// Fields that read a column total before the T field that assigns it: pass 2
// runs again while such a reading got another value than the total, and
// only then.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/memory_platform.h"
#include "driver/passes.h"
#include "driver/run_control.h"
#include "session.h"

namespace vantorell {
namespace {

struct Documents {
  std::string output;
  std::vector<int> passTwoRuns;  // for each document of the series
};

// Runs the documents of a template as the program does, one while -M finds
// answers left, and notes the pass-2 runs each document made.
Documents runSeries(const std::string& templateText, const std::string& answers = "",
                    bool repeat = false) {
  MemoryPlatform os(answers);
  os.files["in.txt"] = templateText;
  Session s(os);
  s.program.options.repeat = repeat;
  s.program.options.quiet = true;
  s.program.names.inputName = "in.txt";
  s.program.names.outputName = "out.txt";
  Documents documents;
  do {
    runDocument(s);
    documents.passTwoRuns.push_back(s.run.passTwoRuns);
  } while (s.program.moreInput && s.run.inputRead && s.program.options.repeat);
  closeKeptFiles(s);
  documents.output = os.files["out.txt"];
  return documents;
}

struct ForwardCase {
  const char* what;
  std::string templateText;
  std::string answers;
  std::string document;
  std::vector<int> passTwoRuns;
};

TEST(ForwardTotals, ReadingsAheadOfTheirTotalsSeeTheTotal) {
  const ForwardCase cases[] = {
      {"X reads NET ahead of its T field; the first run fails on it, the second reads 7",
       "W [[C 10 ]]  [[C X=NET ]]\n"
       "B [[  7  ]]  [[  1.4   ]]\n"
       "T [[T NET]]  [[T GROSS ]]\n",
       "",
       "W 10         17          \n"
       "B 7          1.4         \n"
       "T 17         18.4        \n",
       {3}},
      {"a chain: A reads NET ahead into GROSS, B reads GROSS ahead into FINAL",
       "[[C 1  ]] [[C A=NET ]] [[C B=GROSS ]]\n"
       "[[  2  ]] [[  1     ]] [[  1       ]]\n"
       "[[T NET]] [[T GROSS ]] [[T FINAL   ]]\n",
       "",
       "1         3            4             \n"
       "2         1            1             \n"
       "3         4            5             \n",
       {5}},
      {"a plain assignment read ahead: the second run is clean, as before",
       "Net [[ X*2 ]]\n"
       "[[ X=21 ]]\n",
       "",
       "Net 42       \n"
       "21        \n",
       {2}},
      {"a subtotal assigned by two T fields and read between them",
       "[[C 1 ]]\n"
       "[[  2 ]]\n"
       "[[T S ]]\n"
       "Seen [[ S*1 ]]\n"
       "[[C 5 ]]\n"
       "[[T S ]]\n",
       "",
       "1       \n"
       "2       \n"
       "5       \n"  // pass 3 shows a variable's last value
       "Seen 5        \n"
       "5       \n"
       "5       \n",
       {1}},
      {"no reading ahead: a counter, a line total and a column total",
       "[[D N=0 ]]\n"
       "[[C N=N+1 ]] [[L LT ]]\n"
       "[[  N=N+1 ]] [[  LT*2 ]]\n"
       "[[T TOTAL ]] [[ N ]]\n",
       "",
       "1            1        \n"
       "2            2          \n"
       "3            2      \n",
       {1}},
      {"a series: each letter's reading ahead sees its own total",
       "#input Q,,Q\n"
       "W [[C 10 ]]  [[C X=NET ]]\n"
       "B [[  Q  ]]  [[  1.4   ]]\n"
       "T [[T NET]]  [[T GROSS ]]\n",
       "7\n5\n5",
       "W 10         17          \n"
       "B 7          1.4         \n"
       "T 17         18.4        \n"
       "W 10         15          \n"
       "B 5          1.4         \n"
       "T 15         16.4        \n"
       "W 10         15          \n"
       "B 5          1.4         \n"
       "T 15         16.4        \n",
       {3, 2, 1}},
  };
  for (const ForwardCase& c : cases) {
    Documents documents = runSeries(c.templateText, c.answers, !c.answers.empty());
    EXPECT_EQ(documents.output, c.document) << c.what;
    EXPECT_EQ(documents.passTwoRuns, c.passTwoRuns) << c.what;
  }
}

// A reading ahead that fails for another reason than a missing name still
// ends pass 2 after that run, the mend notwithstanding.
TEST(ForwardTotals, RetryWithdrawnStaysWithdrawn) {
  Documents documents = runSeries(
      "W [[C 10 ]]  [[C X=NET ]] [[ 1/0 ]]\n"
      "B [[  7  ]]  [[  1.4   ]]\n"
      "T [[T NET]]  [[T GROSS ]]\n");
  EXPECT_EQ(documents.passTwoRuns, std::vector<int>{1});
}

}  // namespace
}  // namespace vantorell
