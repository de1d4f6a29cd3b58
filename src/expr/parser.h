// The operator levels of the expression language, evaluated while they are
// parsed. Every rule writes its result only when it succeeds; the first
// failure ends the evaluation.
#pragma once

namespace vantorell {

struct Session;

// Deepest nesting of expressions inside one another (parentheses, function
// arguments, assignments); a deeper text fails instead of exhausting the
// machine stack.
inline constexpr int kMaxNesting = 200;

bool parseExpression(Session& s, double& result);
bool parseSum(Session& s, double& result);
bool parseProduct(Session& s, double& result);
bool parsePower(Session& s, double& result);
bool parseParenthesized(Session& s, double& result);

}  // namespace vantorell
