// The expression language's entry: a text evaluated while it is parsed.
#pragma once

#include <string_view>

namespace vantorell {

struct Session;

// Deepest nesting of expressions inside one another (parentheses, function
// arguments, assignments); a deeper text fails instead of exhausting the
// machine stack.
inline constexpr int kMaxNesting = 200;

// Evaluates one expression text. result is always written: the value, or
// 0.0 after a failed evaluation, which also clears the line and pass flags
// and may withdraw the retry of pass 2. The columns covering the field are
// the caller's to invalidate.
bool evaluateText(Session& s, std::string_view text, double& result);

}  // namespace vantorell
