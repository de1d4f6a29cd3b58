// The macro table: an unbalanced binary search tree of names and bodies.
#pragma once

#include <memory>
#include <string>

namespace vantorell {

struct MacroEntry {
  std::string name;
  std::string body;
  std::unique_ptr<MacroEntry> lower;
  std::unique_ptr<MacroEntry> higher;
};

struct MacroTable {
  std::unique_ptr<MacroEntry> root;
  bool macrosDefined = false;
  bool macroFound = false;
};

}  // namespace vantorell
