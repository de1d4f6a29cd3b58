#include "builtins/stacks.h"

#include "driver/session.h"

namespace vantorell {

// Placeholders until the stacks land.
void clearValueStack(Session& s) { s.program.values = ValueStack{}; }
void resetCalculator(Session& s) { s.program.values = ValueStack{}; }

}  // namespace vantorell
