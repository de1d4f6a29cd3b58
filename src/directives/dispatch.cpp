#include "directives/dispatch.h"

#include "driver/session.h"

namespace vantorell {

// Placeholder until directives land: every line is text.
int dispatchLine(Session&, std::string& line, std::string& out) {
  out = line;
  return 1;
}

}  // namespace vantorell
