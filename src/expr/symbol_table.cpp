#include "expr/symbol_table.h"

#include <algorithm>
#include <cmath>

#include "session.h"

namespace vantorell {

namespace {

// Points the name's slot at row, replacing an older row of the same name.
void indexRow(SymbolTable& symbols, int32_t row) {
  const std::string_view name = symbols.rows[row].nameText();
  symbols.index[slotOf(symbols, name, hashName(name))] = static_cast<int16_t>(row);
}

// Drops every user variable; the built-in rows keep their values.
void cutToBuiltins(SymbolTable& symbols) {
  symbols.lastRow = kBuiltinRowCount;
  // Cleared whole, since a slot left over would still lead to a row that was cut.
  symbols.index.fill(0);
  for (int32_t row = 1; row <= kBuiltinRowCount; ++row) indexRow(symbols, row);
}

// Values that would show differently: -0 differs from 0.
bool differ(double a, double b) {
  return a != b || std::signbit(a) != std::signbit(b);
}

}  // namespace

void SymbolEntry::setName(std::string_view text) {
  length = static_cast<uint8_t>(std::min(text.size(), name.size()));
  std::copy_n(text.begin(), length, name.begin());
}

SymbolTable::SymbolTable() {
  for (int row = 1; row <= kBuiltinRowCount; ++row) {
    const BuiltinRow& builtin = kBuiltinRows[row - 1];
    rows[row].setName(builtin.name);
    rows[row].kind = builtin.kind;
  }
  rows[kERow].value = 2.718281828;
  rows[kPiRow].value = 3.141592654;
  cutToBuiltins(*this);
}

int32_t addVariable(SymbolTable& symbols, std::string_view name) {
  int32_t row = ++symbols.lastRow;
  SymbolEntry& entry = symbols.rows[row];
  // A row cut by a reset still holds its old value and pass stamps.
  entry = SymbolEntry{};
  entry.setName(name);
  indexRow(symbols, row);
  return row;
}

void resetCalculator(Session& s) {
  ShiftStack<kValueSlots + 1>& stack = s.program.values.stack;
  const double top = stack.at(1);  // only the slots below the top are emptied
  stack.clear();
  stack.replaceTop(top);
  cutToBuiltins(s.program.symbols);
}

void beginPass(SymbolTable& symbols) {
  // Stamps of earlier passes stop matching, so no row needs clearing.
  ++symbols.pass;
}

bool assignmentContradictsReading(const SymbolTable& symbols) {
  // This also covers 0, when nothing was assigned.
  if (symbols.assignedRow <= kBuiltinRowCount) return false;
  const SymbolEntry& entry = symbols.rows[symbols.assignedRow];
  return entry.readAheadInPass == symbols.pass && differ(entry.readAheadValue, entry.value);
}

}  // namespace vantorell
