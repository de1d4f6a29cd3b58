// A fresh program's calculator on a memory platform, for evaluating
// expression texts one after another in pass 2, or in pass 3 where reports
// are shown.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "core/memory_platform.h"
#include "expr/evaluator.h"
#include "expr/symbol_table.h"
#include "session.h"

namespace vantorell::testing {

struct Calculator {
  MemoryPlatform os;
  Session s{os};
  bool ok = false;

  Calculator() {
    resetCalculator(s);
    s.run.passTwoRuns = 1;
    s.line.lineBuffer = "the line\n";
  }

  double eval(std::string_view text) {
    double result = -12345.0;
    ok = evaluateText(s, text, result);
    return result;
  }

  // Evaluates in the final pass and gives what was reported.
  std::string reports(std::string_view text) {
    s.run.finalPass = true;
    os.errorText.clear();
    eval(text);
    return os.errorText;
  }

  double row(std::string_view name) {
    return s.program.symbols.rows[findName(s.program.symbols, name)].value;
  }
};

inline std::string g(double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%g", v);
  return text;
}

// One report as it reaches standard error.
inline std::string report(std::string_view heading, std::string_view message) {
  std::string text(heading);
  text.append(message).append("\non line:-\nthe line\n");
  return text;
}

}  // namespace vantorell::testing
