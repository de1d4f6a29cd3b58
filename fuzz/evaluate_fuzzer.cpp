// Evaluates fuzzed expression texts, one per line, in one Session on a
// memory platform, so variables, the value stack and the argument stack
// carry over from one text to the next. Each value is then written the way
// a field shows it. A line that begins with "F" instead sets the number
// format from the rest of the line, as the F option does.
// Flag bits: 0 the final pass (reports are shown); 1 pass 2 rather than
// pass 1; 2 blank zeros (B); 3 keep the value's own width (O).
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/memory_platform.h"
#include "expr/evaluator.h"
#include "expr/symbol_table.h"
#include "fields/field_options.h"
#include "fields/field_output.h"
#include "session.h"

namespace {

void require(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "broken guarantee: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t flags = data[0];
  vantorell::MemoryPlatform os;
  vantorell::Session s(os);
  vantorell::resetCalculator(s);
  if ((flags & 1) != 0) {
    s.enterPass(vantorell::Pass::Three);
  } else if ((flags & 2) != 0) {
    s.enterPass(vantorell::Pass::Two);
  }

  std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::string line;
  std::string shown;
  while (!rest.empty()) {
    size_t end = rest.find('\n');
    line.assign(rest.substr(0, end));
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    s.line.lineBuffer = line;
    if (line.starts_with('F')) {
      vantorell::setNumberFormat(s, line, 1);
      continue;
    }
    double result = 12345.0;
    bool ok = vantorell::evaluateText(s, line, result);
    require(ok || result == 0.0, "a failed evaluation yields 0.0");
    // Shown in a field as wide as the text, with its brackets.
    const std::string field = "[[" + std::string(line) + "]]";
    s.line.fieldText = field;
    vantorell::resetFieldOptions(s);
    if ((flags & 4) != 0) s.line.options.set(vantorell::field::BlankIfZero);
    if ((flags & 8) != 0) s.line.options.set(vantorell::field::OwnWidth);
    shown.clear();  // appendResult appends the value's text
    vantorell::appendResult(s, shown, result);
    require(
        s.line.options.any(vantorell::field::OwnWidth) || shown.size() >= s.line.fieldText.size(),
        "a value fills its field");
    require(shown.size() <= s.line.fieldText.size() + 2 * vantorell::kMaxFormatWidth + 320,
            "a value's text is bounded by the format");
  }
  return 0;
}
