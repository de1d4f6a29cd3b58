// Micro-benchmarks of macro expansion: one line against few and many macros.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "core/memory_platform.h"
#include "directives/expansion.h"
#include "directives/macro_table.h"
#include "session.h"

namespace {

using vantorell::MemoryPlatform;
using vantorell::Session;

// The names begin with one of firstBytes bytes, none of which the words of
// the lines hold; past four of them the index looks for a start byte by byte.
std::string macroName(int n, int firstBytes = 1) {
  constexpr std::string_view kStarts = "z#%&*+/<=>@^_|~";
  char name[16];
  std::snprintf(name, sizeof name, "%cq%04dx", kStarts[static_cast<size_t>(n % firstBytes)], n);
  return name;
}

void expandRepeatedly(benchmark::State& state, int macros, int firstBytes = 1) {
  MemoryPlatform os;
  Session s(os);
  for (int n = 1; n <= macros; ++n) {
    vantorell::defineMacro(s.program.macros, macroName(n, firstBytes),
                           "body text " + std::to_string(n));
  }
  const std::string line = macroName(macros / 3 + 1, firstBytes) + " Build every " +
                           macroName(macros, firstBytes) + " behind across among " +
                           macroName(macros / 2 + 1, firstBytes) + " planet\n";
  std::string text;
  for (auto _ : state) {
    text = line;
    vantorell::expandMacros(s, text);
    benchmark::DoNotOptimize(text.data());
  }
}

void BM_ExpandMacros10(benchmark::State& state) {
  expandRepeatedly(state, 10);
}
BENCHMARK(BM_ExpandMacros10);

void BM_ExpandMacros1000(benchmark::State& state) {
  expandRepeatedly(state, 1000);
}
BENCHMARK(BM_ExpandMacros1000);

void BM_ExpandMacros1000FirstBytes(benchmark::State& state) {
  expandRepeatedly(state, 1000, static_cast<int>(state.range(0)));
}
BENCHMARK(BM_ExpandMacros1000FirstBytes)->Arg(3)->Arg(12);

void BM_ExpandMacrosNoUse(benchmark::State& state) {
  MemoryPlatform os;
  Session s(os);
  for (int n = 1; n <= 1000; ++n) vantorell::defineMacro(s.program.macros, macroName(n), "body");
  const std::string line = "Station centre travel never still, flower and a quiet morning\n";
  std::string text;
  for (auto _ : state) {
    text = line;
    vantorell::expandMacros(s, text);
    benchmark::DoNotOptimize(text.data());
  }
}
BENCHMARK(BM_ExpandMacrosNoUse);

}  // namespace
