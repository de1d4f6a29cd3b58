// Micro-benchmarks of macro expansion: one line against few and many macros.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "directives/expansion.h"
#include "directives/macro_table.h"
#include "core/memory_platform.h"
#include "session.h"

namespace {

using vantorell::MemoryPlatform;
using vantorell::Session;

std::string macroName(int n) {
  char name[16];
  std::snprintf(name, sizeof name, "zq%04dx", n);
  return name;
}

void expandRepeatedly(benchmark::State& state, int macros) {
  MemoryPlatform os;
  Session s(os);
  for (int n = 1; n <= macros; ++n) {
    vantorell::defineMacro(s.program.macros, macroName(n), "body text " + std::to_string(n));
  }
  const std::string line = macroName(macros / 3 + 1) + " Build every " + macroName(macros) +
                           " behind across among " + macroName(macros / 2 + 1) + " planet\n";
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
