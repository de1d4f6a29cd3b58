// The table of the 46 built-in names of the expression language: each name,
// whether it is a function or a value, and for the 40 functions the function
// of the argument values that computes it.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace vantorell {

struct Session;

enum class EntryKind : int16_t { Function = 0, Value = 1 };

inline constexpr int kBuiltinRowCount = 46;

// Computes a function from its last argument a; earlier arguments are taken
// from the argument stack. Writes result and gives true, or reports a
// refusal under Function and gives false.
using BuiltinFunction = bool (*)(Session& s, double a, double& result);

struct BuiltinRow {
  std::string_view name;
  EntryKind kind;
  BuiltinFunction compute;  // none for the value rows
};

// The built-in names in the order of their symbol-table rows 1 to 46
// (element 0 is row 1).
extern const std::array<BuiltinRow, kBuiltinRowCount> kBuiltinRows;

// Computes the function of built-in row (1 to 46) from its last argument a,
// as its BuiltinFunction does; a row without a function is refused.
bool callBuiltin(Session& s, int32_t row, double a, double& result);

}  // namespace vantorell
