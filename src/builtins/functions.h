// The 46 built-in names of the expression language and the dispatcher that
// computes the 40 functions among them.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "expr/symbol_table.h"

namespace vantorell {

struct Session;

// Computes a function from its last argument a; earlier arguments are taken
// from the argument stack. Writes result and gives true, or reports a
// refusal under Function and gives false.
using BuiltinFunction = bool (*)(Session& s, double a, double& result);

struct BuiltinRow {
  std::string_view name;
  EntryKind kind;
  BuiltinFunction compute;  // none for the value rows
};

// Rows 1 to 46 of the symbol table, in row order (element 0 is row 1).
extern const std::array<BuiltinRow, kBuiltinRowCount> kBuiltinRows;

// Evaluates the parenthesised argument that follows a function name and
// computes the function of symbol-table row row.
bool callBuiltin(Session& s, int32_t row, double& result);

}  // namespace vantorell
