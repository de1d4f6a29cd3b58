// The expression entry and the factor rule of the grammar.
#pragma once

#include <string_view>

namespace vantorell {

struct Session;

// Evaluates one expression text. result is always written: the value, or
// 0.0 after a failed evaluation, which also clears the line and pass flags,
// invalidates the current column entry and may withdraw the retry of pass 2.
bool evaluateText(Session& s, std::string_view text, double& result);

// factor = number | name [ "=" expression ] | function parenthesized
//        | "LASTX" | parenthesized
bool parseFactor(Session& s, double& result);

}  // namespace vantorell
