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
    s.enterPass(Pass::Two);
    s.line.text = "the line\n";
  }

  double eval(std::string_view text) {
    double result = -12345.0;
    ok = evaluateText(s, text, result);
    return result;
  }

  // Evaluates in the final pass and gives what was reported.
  std::string reports(std::string_view text) {
    s.enterPass(Pass::Three);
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

// The name that the line after a report gives the category of heading.
inline std::string_view categoryNamed(std::string_view heading) {
  if (heading.empty()) return "Syntax";
  if (heading == "Table Full:-\n") return "Table Full";
  return heading.substr(0, heading.find(" Error:-\n"));
}

// One report as it reaches standard error: the program's own text, then the line
// that names the category and the message without its outer blanks (and no
// file, as no pass 1 recorded where the line came from).
inline std::string report(std::string_view heading, std::string_view message,
                          std::string_view detail = {}) {
  std::string text(heading);
  text.append(message).append("\non line:-\nthe line\n");
  const size_t first = message.find_first_not_of(' ');
  const size_t last = message.find_last_not_of(' ');
  text.append("vantorell: ").append(categoryNamed(heading)).append(": ");
  text.append(message.substr(first, last + 1 - first));
  if (!detail.empty()) text.append(" ").append(detail);
  text.append("\n");
  return text;
}

}  // namespace vantorell::testing
