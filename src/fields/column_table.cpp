#include "fields/column_table.h"

#include <algorithm>

#include "expr/symbol_table.h"
#include "fields/field_output.h"
#include "session.h"

namespace vantorell {

namespace {

uint64_t placeKey(int32_t column, int32_t line) {
  return (static_cast<uint64_t>(static_cast<uint32_t>(column)) << 32) | static_cast<uint32_t>(line);
}

// The index of column, made when it has none yet. Pass 1 registers fields
// only, so the indexes stay where they are while passes 2 and 3 read them.
ColumnIndex& columnIndex(ColumnTable& table, int32_t column) {
  const auto at = static_cast<size_t>(column);
  if (at >= table.columnAt.size()) table.columnAt.resize(at + 1, 0);
  if (table.columnAt[at] == 0) {
    table.columns.emplace_back();
    table.columnAt[at] = static_cast<uint32_t>(table.columns.size());
  }
  return table.columns[table.columnAt[at] - 1];
}

// An entry that exactly repeats one (column, lines and name) adds nothing, so
// a long -M series does not grow the table with every document run.
void addEntry(ColumnTable& table, ColumnIndex& index, int32_t column, int32_t firstLine,
              int32_t endLine, std::string_view name) {
  std::vector<uint32_t>& ending = table.endingAt[placeKey(column, endLine)];
  for (uint32_t id : ending) {
    const ColumnEntry& e = table.entries[id];
    if (e.firstLine == firstLine && e.name == name) return;
  }
  const auto id = static_cast<uint32_t>(table.entries.size());
  ColumnEntry& entry = table.entries.emplace_back();
  entry.column = column;
  entry.firstLine = firstLine;
  entry.endLine = endLine;
  entry.name.assign(name);
  ending.push_back(id);
  if (firstLine < endLine) {
    if (!index.byStart.empty() && table.entries[index.byStart.back()].firstLine > firstLine) {
      index.sorted = false;
    }
    index.byStart.push_back(id);
    index.changed = true;
  }
}

// The entries of the column that cover line, brought up to date.
const std::vector<uint32_t>& coveringEntries(ColumnTable& table, ColumnIndex& index, int32_t line) {
  if (index.changed || line < index.sweepLine) {
    if (!index.sorted) {
      std::stable_sort(index.byStart.begin(), index.byStart.end(), [&](uint32_t a, uint32_t b) {
        return table.entries[a].firstLine < table.entries[b].firstLine;
      });
      index.sorted = true;
    }
    index.changed = false;
    index.cursor = 0;
    index.active.clear();
  }
  index.sweepLine = line;
  while (index.cursor < index.byStart.size() &&
         table.entries[index.byStart[index.cursor]].firstLine <= line) {
    index.active.push_back(index.byStart[index.cursor++]);
  }
  std::erase_if(index.active, [&](uint32_t id) { return table.entries[id].endLine <= line; });
  return index.active;
}

}  // namespace

void registerStart(Session& s) {
  ColumnIndex& index = columnIndex(s.program.columns, s.line.column);
  const int32_t line = s.pass.lineNumber;
  if (index.openHead < index.open.size() && index.open.back().firstLine == line) {
    ++index.open.back().count;
  } else {
    index.open.push_back({line, 1});
  }
}

// A T field with an empty text claims its column all the same.
void registerTotal(Session& s, std::string_view name) {
  ColumnTable& table = s.program.columns;
  const int32_t column = s.line.column;
  ColumnIndex& index = columnIndex(table, column);
  int32_t firstLine = 0;
  if (index.openHead < index.open.size()) {
    ColumnIndex::OpenStart& oldest = index.open[index.openHead];
    firstLine = oldest.firstLine;
    if (--oldest.count == 0 && ++index.openHead == index.open.size()) {
      index.open.clear();
      index.openHead = 0;
    }
  }
  addEntry(table, index, column, firstLine, s.pass.lineNumber, name);
}

void recordValue(Session& s, double value) {
  ColumnTable& table = s.program.columns;
  ColumnIndex* index = findColumn(table, s.line.column);
  if (index == nullptr) return;
  for (uint32_t id : coveringEntries(table, *index, s.pass.lineNumber)) {
    ColumnEntry& e = table.entries[id];
    e.current = value;
    if (!e.touched) {
      e.touched = true;
      table.touched.push_back(id);
    }
  }
}

double assignTotal(Session& s) {
  ColumnTable& table = s.program.columns;
  auto it = table.endingAt.find(placeKey(s.line.column, s.pass.lineNumber));
  if (it == table.endingAt.end()) return 0.0;
  double result = 0.0;
  // Assigning cannot add entries (only pass 1 registers), so the list and
  // the entries stay where they are.
  for (uint32_t id : it->second) {
    const ColumnEntry& e = table.entries[id];
    if (!e.valid) continue;
    result = assignValue(s, e.name, e.total);
    // A field earlier in this run read the variable before the run assigned
    // it and got another total: the run goes again, for that field to see it.
    if (assignmentContradictsReading(s.program.symbols)) s.run.passTwoClean = false;
  }
  return result;
}

void commitLine(Session& s) {
  ColumnTable& table = s.program.columns;
  for (uint32_t id : table.touched) {
    ColumnEntry& e = table.entries[id];
    e.total += e.current;
    e.current = 0.0;
    e.touched = false;
  }
  table.touched.clear();
}

void clearCurrent(Session& s) {
  ColumnTable& table = s.program.columns;
  for (uint32_t id : table.touched) {
    table.entries[id].current = 0.0;
    table.entries[id].touched = false;
  }
  table.touched.clear();
}

void invalidate(Session& s) {
  ColumnTable& table = s.program.columns;
  ColumnIndex* index = findColumn(table, s.line.column);
  if (index == nullptr) return;
  for (uint32_t id : coveringEntries(table, *index, s.pass.lineNumber)) {
    table.entries[id].valid = false;
  }
}

void markAllValid(Session& s) {
  ColumnTable& table = s.program.columns;
  for (ColumnEntry& e : table.entries) e.valid = true;
  // Left open, a C field of the run before would be claimed in place of this
  // run's own one, and the total lost.
  if (s.pass.which == Pass::One) {
    for (ColumnIndex& index : table.columns) {
      index.open.clear();
      index.openHead = 0;
    }
  }
}

void clearTotals(Session& s) {
  for (ColumnEntry& e : s.program.columns.entries) e.total = 0.0;
}

}  // namespace vantorell
