// The symbol table of the expression language and the expression entry.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vantorell {

struct Session;

enum class EntryKind { Function = 0, Value = 1 };

struct SymbolEntry {
  std::string name;
  EntryKind kind = EntryKind::Value;
  double value = 0.0;
};

struct SymbolTable {
  std::vector<SymbolEntry> rows;
  int lastRow = 0;
  double lastxValue = 0.0;
};

// Evaluates one expression text. result is always written: the value, or
// 0.0 after a failed evaluation (which also changes the pass flags).
bool evaluateText(Session& s, std::string_view text, double& result);

}  // namespace vantorell
