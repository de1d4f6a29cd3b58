// Evaluates fuzzed expression texts, one per line, in one Session on a
// memory platform, so variables, the value stack and the argument stack
// carry over from one text to the next.
// Flag bits: 0 the final pass (reports are shown); 1 pass 2 rather than pass 1.
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "builtins/stacks.h"
#include "driver/memory_platform.h"
#include "driver/session.h"
#include "expr/symbol_table.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  vantorell::MemoryPlatform os;
  vantorell::Session s(os);
  vantorell::resetCalculator(s);
  s.passes.finalPass = (data[0] & 1) != 0;
  s.passes.passTwoRuns = (data[0] & 2) != 0 || s.passes.finalPass ? 1 : 0;

  std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  while (!rest.empty()) {
    size_t end = rest.find('\n');
    std::string_view text = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    s.line.lineBuffer.assign(text);
    double result = 12345.0;
    if (!vantorell::evaluateText(s, text, result) && result != 0.0) {
      std::fprintf(stderr, "broken guarantee: a failed evaluation yields 0.0\n");
      std::abort();
    }
  }
  return 0;
}
