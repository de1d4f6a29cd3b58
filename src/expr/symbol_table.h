// The symbol table of the expression language: the 46 built-in rows, made
// from the built-in table, and the user variables that assignments create.
// Row 0 holds nothing: a lookup gives it for a name in no row.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "builtins/functions.h"
#include "expr/lexer.h"

namespace vantorell {

struct Session;

inline constexpr int kTableRows = 150;
inline constexpr int kLastTableRow = kTableRows - 1;

// The rows of the built-in values. ANSWER, STACK, SUM and COUNT are read and
// assigned on the value stack; E and PI hold their values in their rows.
inline constexpr int kAnswerRow = 9;
inline constexpr int kStackRow = 10;
inline constexpr int kERow = 11;
inline constexpr int kPiRow = 12;
inline constexpr int kSumRow = 41;
inline constexpr int kCountRow = 42;

struct SymbolEntry {
  std::array<char, kNameLength> name{};
  uint8_t length = 0;
  EntryKind kind = EntryKind::Value;
  double value = 0.0;
  // For a user variable: the pass of its last assignment, the last pass
  // that read it before assigning it, and what that reading gave.
  uint32_t assignedInPass = 0;
  uint32_t readAheadInPass = 0;
  double readAheadValue = 0.0;

  std::string_view nameText() const { return {name.data(), length}; }
  void setName(std::string_view text);
};

struct SymbolTable {
  SymbolTable();

  std::array<SymbolEntry, kTableRows> rows;
  int32_t lastRow = kBuiltinRowCount;  // rows 1 to lastRow are live
  double lastxValue = 0.0;
  // The passes begun, which stamp the assignments and readings of a pass.
  uint32_t pass = 0;
  // The row that the latest evaluation assigned last, or 0.
  int32_t assignedRow = 0;

  // From the hash of a name to its row (0 marks a free slot). Each name maps
  // to the newest row that holds it, which is the row a backward scan from
  // lastRow would find first.
  std::array<int16_t, 256> index{};
};

inline constexpr size_t kIndexMask = 255;  // the index has 256 slots, well over the 149 rows

// The hash of a name, formed a character at a time, so that the lexer can
// form it while it scans the name.
struct NameHash {
  uint32_t value = 2166136261u;
  void add(char c) { value = (value ^ static_cast<uint8_t>(c)) * 16777619u; }
  // The index slot where the search for the name starts.
  size_t slot() const { return value & kIndexMask; }
};

inline NameHash hashName(std::string_view name) {
  NameHash hash;
  for (char c : name) hash.add(c);
  return hash;
}

// Whether entry holds name.
inline bool sameName(const SymbolEntry& entry, std::string_view name) {
  return entry.nameText() == name;
}

// The index slot that holds the row of name, whose hash is given, or the free
// slot where it would go.
inline size_t slotOf(const SymbolTable& symbols, std::string_view name, NameHash hash) {
  size_t slot = hash.slot();
  while (symbols.index[slot] != 0 && !sameName(symbols.rows[symbols.index[slot]], name)) {
    slot = (slot + 1) & kIndexMask;
  }
  return slot;
}

// The row that holds name, whose hash is given, or 0.
inline int32_t findName(const SymbolTable& symbols, std::string_view name, NameHash hash) {
  return symbols.index[slotOf(symbols, name, hash)];
}

// The row that holds name, or 0.
inline int32_t findName(const SymbolTable& symbols, std::string_view name) {
  return findName(symbols, name, hashName(name));
}

// Appends a Value row for name and returns its number; the caller has made
// sure that a row is free.
int32_t addVariable(SymbolTable& symbols, std::string_view name);

// At program start: the value stack's slots to 0 and only the built-in rows
// left.
void resetCalculator(Session& s);

// A new pass begins: no variable counts as assigned or read in it yet.
void beginPass(SymbolTable& symbols);

// True when the latest evaluation assigned a user variable that this pass
// read before assigning it, and that reading gave another value.
bool assignmentContradictsReading(const SymbolTable& symbols);

}  // namespace vantorell
