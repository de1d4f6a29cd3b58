#include "fields/column_table.h"

#include <algorithm>
#include <string>

#include "expr/symbol_table.h"
#include "expr/warnings.h"
#include "fields/field_output.h"
#include "session.h"

namespace vantorell {

namespace {

uint64_t placeKey(int32_t column, int32_t line) {
  return (static_cast<uint64_t>(static_cast<uint32_t>(column)) << 32) | static_cast<uint32_t>(line);
}

// The index of column, made when it has none yet. Pass 1 registers fields
// only, so the indexes stay where they are while passes 2 and 3 read them.
ColumnIndex& columnIndex(ColumnTable& table, int32_t column, size_t width) {
  table.spansMade = false;
  const auto at = static_cast<size_t>(column);
  if (at >= table.columnAt.size()) table.columnAt.resize(at + 1, 0);
  if (table.columnAt[at] == 0) {
    table.columns.emplace_back();
    table.columnAt[at] = static_cast<uint32_t>(table.columns.size());
  }
  ColumnIndex& index = table.columns[table.columnAt[at] - 1];
  index.width = std::max(index.width, static_cast<int32_t>(width));
  return index;
}

// Makes spanAt and nextStart for the columns registered so far.
void makeSpans(ColumnTable& table) {
  const auto starts = static_cast<int32_t>(table.columnAt.size());
  int32_t end = starts;
  for (int32_t c = 0; c < starts; ++c) {
    if (table.columnAt[c] != 0) end = std::max(end, c + table.columns[table.columnAt[c] - 1].width);
  }
  table.spanAt.assign(static_cast<size_t>(end), 0);
  table.nextStart.assign(static_cast<size_t>(end), -1);
  int32_t next = -1;
  for (int32_t c = end - 1; c >= 0; --c) {
    table.nextStart[c] = next;
    if (c < starts && table.columnAt[c] != 0 && table.columns[table.columnAt[c] - 1].width > 0) {
      next = c;
    }
  }
  for (int32_t c = 0; c < starts; ++c) {
    if (table.columnAt[c] == 0) continue;
    const int32_t width = table.columns[table.columnAt[c] - 1].width;
    for (int32_t p = c + 1; p < c + width; ++p) {
      if (table.spanAt[p] == 0) table.spanAt[p] = c + 1;
    }
  }
  table.spansMade = true;
}

// An entry that exactly repeats one (column, lines and name) adds nothing, so
// a long -M series does not grow the table with every document run.
void addEntry(ColumnTable& table, ColumnIndex& index, int32_t column, int32_t firstLine,
              int32_t endLine, std::string_view name) {
  std::vector<uint32_t>& ending = table.endingAt[placeKey(column, endLine)];
  for (uint32_t id : ending) {
    ColumnEntry& e = table.entries[id];
    if (e.firstLine == firstLine && e.name == name) {
      e.registeredIn = table.registration;
      return;
    }
  }
  const auto id = static_cast<uint32_t>(table.entries.size());
  ColumnEntry& entry = table.entries.emplace_back();
  entry.registeredIn = table.registration;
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
    const uint32_t id = index.byStart[index.cursor++];
    if (table.entries[id].registeredIn == table.registration) index.active.push_back(id);
  }
  std::erase_if(index.active, [&](uint32_t id) { return table.entries[id].endLine <= line; });
  return index.active;
}

}  // namespace

void registerStart(Session& s) {
  ColumnIndex& index = columnIndex(s.program.columns, s.line.column, s.line.fieldText.size());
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
  ColumnIndex& index = columnIndex(table, column, 0);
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
    e.summed = true;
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
    if (!e.valid || e.registeredIn != table.registration) continue;
    result = assignValue(s, e.name, e.total);
    // A field earlier in this run read the variable before the run assigned
    // it and got another total: the run goes again, for that field to see it.
    if (assignmentContradictsReading(s.program.symbols)) s.run.passTwoClean = false;
  }
  return result;
}

namespace {

// What a warning about a field's column adds when the line before the field
// holds characters of several bytes and no code page makes them one column each.
std::string_view bytesHint(const Session& s) {
  if (s.program.codePage != nullptr) return {};
  const std::string_view text = s.line.text;
  const std::string_view field = s.line.fieldText;
  if (field.data() < text.data() || field.data() > text.data() + text.size()) return {};
  for (const char* c = text.data(); c < field.data(); ++c) {
    if (static_cast<unsigned char>(*c) >= 0x80) {
      return " (the characters of several bytes before it count as several columns without "
             "--codepage)";
    }
  }
  return {};
}

}  // namespace

void warnIfBesideColumn(Session& s) {
  ColumnTable& table = s.program.columns;
  if (!table.spansMade) makeSpans(table);
  const int32_t start = s.line.column;
  if (start < 0 || static_cast<size_t>(start) >= table.spanAt.size()) return;
  const auto width = static_cast<int32_t>(s.line.fieldText.size());
  // The column that the field's start lies in, else the first that starts under the field.
  int32_t column = table.spanAt[start] - 1;
  if (column < 0) {
    column = table.nextStart[start];
    if (column < 0 || column >= start + width) return;
  }
  ColumnIndex* index = findColumn(table, column);
  if (index == nullptr || coveringEntries(table, *index, s.pass.lineNumber).empty()) return;
  if (!s.reporter.warningDue(WarningKind::BesideColumn)) return;
  const int32_t offset = start - column;
  const std::string side = offset > 0 ? " right of" : " left of";
  const int32_t distance = offset > 0 ? offset : -offset;
  s.reporter.warning("field starts " + std::to_string(distance) +
                         (distance == 1 ? " column" : " columns") + side +
                         " the column it overlaps; its value is left out of the column's total" +
                         std::string(bytesHint(s)),
                     true);
}

void warnIfColumnUnclaimed(Session& s) {
  ColumnIndex* index = findColumn(s.program.columns, s.line.column);
  if (index == nullptr) return;
  for (size_t i = index->openHead; i < index->open.size(); ++i) {
    if (index->open[i].firstLine != s.pass.lineNumber) continue;
    if (!s.reporter.warningDue(WarningKind::UnclaimedColumn)) return;
    s.reporter.warning(
        "C field begins a column that no T field below it ends; the column sums nothing" +
            std::string(bytesHint(s)),
        true);
    return;
  }
}

void warnIfTotalSumsNothing(Session& s, std::string_view name) {
  ColumnTable& table = s.program.columns;
  auto it = table.endingAt.find(placeKey(s.line.column, s.pass.lineNumber));
  if (it == table.endingAt.end()) return;
  bool validFound = false;
  for (uint32_t id : it->second) {
    const ColumnEntry& e = table.entries[id];
    if (!e.valid || e.registeredIn != table.registration) continue;
    if (e.summed) return;
    validFound = true;
  }
  if (!validFound || !s.reporter.warningDue(WarningKind::SumsNoField)) return;
  while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  s.reporter.warning("column total '" + std::string(name) +
                         "' sums no field: none stands in its column on the lines above it" +
                         std::string(bytesHint(s)),
                     true);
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
  for (ColumnEntry& e : table.entries) {
    e.valid = true;
    e.summed = false;
  }
  // Left open, a C field of the run before would be claimed in place of this
  // run's own one, and the total lost.
  if (s.pass.which == Pass::One) {
    ++table.registration;
    for (ColumnIndex& index : table.columns) {
      index.open.clear();
      index.openHead = 0;
      index.changed = true;  // the sweep takes this run's entries afresh
    }
  }
}

void clearTotals(Session& s) {
  for (ColumnEntry& e : s.program.columns.entries) e.total = 0.0;
}

}  // namespace vantorell
