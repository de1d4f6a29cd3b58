#include "expr/symbol_table.h"

#include "driver/session.h"

namespace vantorell {

// Placeholder until the expression language lands.
bool evaluateText(Session&, std::string_view, double& result) {
  result = 0.0;
  return false;
}

}  // namespace vantorell
