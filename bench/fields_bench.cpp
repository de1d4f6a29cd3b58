// Micro-benchmarks of what every calculation field costs: evaluating its
// expression and formatting its value.
#include <benchmark/benchmark.h>

#include <string>

#include "core/memory_platform.h"
#include "expr/evaluator.h"
#include "fields/field_options.h"
#include "fields/field_output.h"
#include "session.h"

namespace {

using vantorell::MemoryPlatform;
using vantorell::Session;

// Timing covers only the loop over state, so building the session and the two assignments before
// it stay out of the figures.
void evaluateRepeatedly(benchmark::State& state, std::string_view text) {
  MemoryPlatform os;
  Session s(os);
  s.enterPass(vantorell::Pass::Two);
  double value = 0.0;
  // Q and P must hold values before the loop, since the product and function texts read them: with
  // these, A=Q*P gives 93 * 874.50 = 81328.5.
  vantorell::evaluateText(s, " Q=93 ", value);
  vantorell::evaluateText(s, " P= 874.50 ", value);
  for (auto _ : state) {
    vantorell::evaluateText(s, text, value);
    benchmark::DoNotOptimize(value);
  }
}

void BM_EvaluateAssignLiteral(benchmark::State& state) {
  evaluateRepeatedly(state, " P= 874.50 ");
}
BENCHMARK(BM_EvaluateAssignLiteral);

void BM_EvaluateAssignProduct(benchmark::State& state) {
  evaluateRepeatedly(state, "  A=Q*P ");
}
BENCHMARK(BM_EvaluateAssignProduct);

void BM_EvaluateFunctions(benchmark::State& state) {
  evaluateRepeatedly(state, " ROUND(MAX(Q,P)*1.2, 2) + SQRT(Q) ");
}
BENCHMARK(BM_EvaluateFunctions);

// fText is the text of an F option, or nullptr for the "%g" format.
void formatRepeatedly(benchmark::State& state, const char* fText, double value) {
  MemoryPlatform os;
  Session s(os);
  // With nullptr no format is set, so the new session keeps the one it starts with.
  if (fText != nullptr) {
    std::string text = fText;
    vantorell::setNumberFormat(s, text);
  }
  // The value is shown in a field as wide as this text, brackets included: 12 characters.
  s.line.fieldText = "[[  A=Q*P ]]";
  std::string result;
  for (auto _ : state) {
    vantorell::appendResult(s, result, value);
    benchmark::DoNotOptimize(result.data());
  }
}

void BM_FormatResultFixed(benchmark::State& state) {
  // This is the product that A=Q*P yields in the evaluation benchmarks.
  formatRepeatedly(state, "8.2", 81328.5);
}
BENCHMARK(BM_FormatResultFixed);

void BM_FormatResultGeneral(benchmark::State& state) {
  formatRepeatedly(state, nullptr, 69.53);
}
BENCHMARK(BM_FormatResultGeneral);

void BM_FormatResultGeneralInexact(benchmark::State& state) {
  // One third never ends in decimal, so "%g" must round it to 0.333333, whereas 69.53 fits within
  // its six digits.
  formatRepeatedly(state, nullptr, 1.0 / 3.0);
}
BENCHMARK(BM_FormatResultGeneralInexact);

}  // namespace
