// Micro-benchmarks of the text search that every macro and field lookup uses.
#include <benchmark/benchmark.h>

#include <string>

#include "core/text.h"

namespace {

const std::string kLine =
    "The quick brown fox jumps over the lazy dog and keeps running far away\n";

void BM_FindTextAbsent(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(vantorell::findText(kLine, "zq0042x"));
}
BENCHMARK(BM_FindTextAbsent);

void BM_FindTextFieldOpener(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(vantorell::findText(kLine, "[["));
}
BENCHMARK(BM_FindTextFieldOpener);

// A pattern whose first character recurs in it, so that candidates fail late.
void BM_FindTextRepeatingPattern(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(vantorell::findText(kLine, "away\nawa"));
}
BENCHMARK(BM_FindTextRepeatingPattern);

}  // namespace
