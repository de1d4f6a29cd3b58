// The expression language's entry: a text evaluated while it is parsed.
#pragma once

#include <string_view>

#include "expr/lexer.h"  // kMaxNesting

namespace vantorell {

struct Session;

// Evaluates one expression text. result is always written: the value, or
// 0.0 after a failed evaluation, which also clears the line and pass flags
// and may withdraw the retry of pass 2. The columns covering the field are
// the caller's to invalidate.
bool evaluateText(Session& s, std::string_view text, double& result);

}  // namespace vantorell
