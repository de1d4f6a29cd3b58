// The column table: columns of fields summed from a C field down to a T
// field, whose text names the variable that receives the total.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vantorell {

struct Session;

// One summed column, claimed by its T field.
struct ColumnEntry {
  double total = 0.0;
  double current = 0.0;
  int32_t column = 0;
  int32_t firstLine = 0;  // the C field's line; 0 for a column opened by a T field alone
  int32_t endLine = 0;    // the T field's line; lines firstLine to endLine - 1 are summed
  bool valid = false;
  bool touched = false;  // current was set on this line
  bool summed = false;   // a field recorded a value in it in this pass
  // The document run whose pass 1 registered it last: the entries of another
  // run's text (whose lines an answer with a line end moved) sum nothing.
  uint32_t registeredIn = 0;
  std::string name;
};

// The entries that begin at one column of the text.
struct ColumnIndex {
  // C fields not yet claimed by a T field, oldest first: their start line,
  // and how many C fields opened there.
  struct OpenStart {
    int32_t firstLine = 0;
    uint32_t count = 0;
  };
  std::vector<OpenStart> open;
  size_t openHead = 0;

  // Claimed entries that cover a line, by first line: a pass sweeps down the
  // column, each entry joining `active` once and leaving it once.
  std::vector<uint32_t> byStart;
  bool sorted = true;
  bool changed = false;  // byStart grew since the sweep began
  size_t cursor = 0;
  std::vector<uint32_t> active;  // the entries that cover sweepLine
  int32_t sweepLine = -1;
  int32_t width = 0;  // of the widest C field registered here
};

struct ColumnTable {
  // Every claimed entry; within one column, in the order in which the
  // entries were created.
  std::vector<ColumnEntry> entries;
  // The indexes of the columns where fields were registered, and for every
  // column of the text up to the last of them the place of its index plus
  // one, 0 for none: a counting field looks its column up in one step.
  std::vector<ColumnIndex> columns;
  std::vector<uint32_t> columnAt;
  // The entries that end at one place (column and line), for the T field
  // standing there.
  std::unordered_map<uint64_t, std::vector<uint32_t>> endingAt;
  std::vector<uint32_t> touched;  // entries whose current was set on this line
  uint32_t registration = 0;      // counts the passes 1 begun, which stamp the entries
  // For the fields that stand beside a column, not in it: for each place of
  // the text, the column whose fields' width covers it (its start plus one,
  // 0 for none) and the start of the next column after it (-1 for none);
  // made again when pass 1 registered fields since they were made.
  std::vector<int32_t> spanAt;
  std::vector<int32_t> nextStart;
  bool spansMade = false;
};

// The index of the entries that begin at column, or nullptr when none do.
inline ColumnIndex* findColumn(ColumnTable& table, int32_t column) {
  const auto at = static_cast<size_t>(column);
  if (at >= table.columnAt.size() || table.columnAt[at] == 0) return nullptr;
  return &table.columns[table.columnAt[at] - 1];
}

// Pass 1: a C field opens a column at the current column and line.
void registerStart(Session& s);
// Pass 1: a T field claims the oldest open column at its column, or opens
// one that sums from the top of the text.
void registerTotal(Session& s, std::string_view name);
// Passes 2 and 3: a counting field's value, for the columns covering it.
void recordValue(Session& s, double value);
// Pass 2: assigns the totals of the valid columns ending at this T field to
// their variables; returns the last value assigned, or 0.0. A variable that
// this run read before assigning it, and read as another value, makes the
// run unclean.
double assignTotal(Session& s);
// Whether a field of width that starts at start, where no column begins,
// may overlap a column (always, until the spans are made): the quick look
// before warnIfBesideColumn.
inline bool mayOverlapColumn(const ColumnTable& table, int32_t start, size_t width) {
  if (!table.spansMade) return true;
  const auto at = static_cast<size_t>(start);
  if (at >= table.spanAt.size()) return false;
  if (table.spanAt[at] != 0) return true;
  const int32_t next = table.nextStart[at];
  return next >= 0 && static_cast<size_t>(next - start) < width;
}

// Pass 3, for a counting field that stands at no column: when it overlaps a
// column opened by a C field (starts inside the C field's width, or covers
// its start) on a line the column sums, a warning says its value is left out.
void warnIfBesideColumn(Session& s);
// Pass 3, for a C field: a warning when no T field claimed its column.
void warnIfColumnUnclaimed(Session& s);
// Pass 3, for a T field: a warning when its total summed no field.
void warnIfTotalSumsNothing(Session& s, std::string_view name);
// A clean line is done: the values it recorded join their columns' totals
// and are forgotten.
void commitLine(Session& s);
// Forgets the values the line recorded.
void clearCurrent(Session& s);
// A failed evaluation: the columns covering the current place lose their total.
void invalidate(Session& s);
// A pass begins: every column is valid again; in pass 1 the unclaimed C
// fields of the run before are dropped, and only the entries that this
// run's pass 1 registers count in its later passes.
void markAllValid(Session& s);
// A pass begins: every column's total is 0.
void clearTotals(Session& s);

}  // namespace vantorell
