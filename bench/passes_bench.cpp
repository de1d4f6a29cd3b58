// Micro-benchmark of whole document runs in memory: the line loop of the
// three passes over a field-heavy template and over a form letter.
#include <benchmark/benchmark.h>

#include <string>

#include "core/memory_platform.h"
#include "driver/run_control.h"

namespace {

// Builds its inputs as strings, places them in a memory platform as in.txt and times complete
// runProgram calls. Platform setup lies inside the timed loop, so each iteration starts with fresh
// files and unread standard input. The two cases count different items: template lines in one,
// letters in the other.
std::string fieldTemplate(int lines) {
  std::string text = "[[DF8.2]]\n[[D G=0 ]]\n";
  for (int i = 0; i < lines; ++i) {
    text += "000001 bolt       [[ Q=93 ]] x [[ P= 874.50 ]] = [[";
    // Only the first line carries the C; a space elsewhere keeps the field at 12 characters on
    // each line.
    text += (i == 0 ? "C" : " ");
    text += " A=Q*P ]] run [[ G=G+A ]]\n";
  }
  text += "subtotal                                         [[T S1 ]]\n";
  return text;
}

void BM_LineLoopFields(benchmark::State& state) {
  const std::string text = fieldTemplate(1000);
  for (auto _ : state) {
    vantorell::MemoryPlatform os;
    os.files["in.txt"] = text;
    benchmark::DoNotOptimize(vantorell::runProgram(os, {"in.txt", "out.txt"}));
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_LineLoopFields);

const char* const kLetter =
    "#input @FIRST@,,First name\n"
    "#input @LAST@,,Last name\n"
    "#input @QTY@,,Quantity\n"
    "#define @SHOP@,,Northfield Supplies Ltd\n"
    "[[DF8.2]]\n"
    "                                        @SHOP@\n"
    "Dear @FIRST@ @LAST@,\n"
    "Thank you for your order. This letter confirms the goods that @SHOP@\n"
    "will send to you this week.\n"
    "  Quantity ordered:   [[ Q=@QTY@ ]]\n"
    "  Net amount:         [[ N=Q*15.25 ]]\n"
    "  Amount due:         [[ N*1.2 ]]\n"
    "Yours sincerely,\n";

void BM_LineLoopMerge(benchmark::State& state) {
  std::string answers;
  for (int i = 0; i < 100; ++i) answers += "Olive\nJenkins\n" + std::to_string(i) + "\n";
  // The loop gives three answers per letter, one for each #input line, 300 in all. Dropping the
  // last line end makes the input stop right after the final quantity, 99.
  answers.pop_back();
  for (auto _ : state) {
    vantorell::MemoryPlatform os(answers);
    os.files["in.txt"] = kLetter;
    benchmark::DoNotOptimize(vantorell::runProgram(os, {"-M", "in.txt", "out.txt"}));
  }
  // An item here is one letter; for quantity 99 its net amount is 99*15.25 = 1509.75.
  state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_LineLoopMerge);

}  // namespace
