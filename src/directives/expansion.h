// Macro expansion with arguments.
#pragma once

#include <string>
#include <vector>

namespace vantorell {

struct MacroArguments {
  std::vector<std::string> arguments;
  bool argumentsPending = false;
  size_t afterName = 0;
  size_t argumentListLength = 0;
};

}  // namespace vantorell
