// The column table: columns of fields summed from a C field down to a T field.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vantorell {

struct Session;

struct ColumnEntry {
  double total = 0.0;
  double current = 0.0;
  int32_t column = 0;
  int32_t firstLine = 0;
  int32_t endLine = 0;
  bool valid = false;
  std::string name;
};

struct ColumnTable {
  std::vector<ColumnEntry> entries;
};

void registerStart(Session& s);
void registerTotal(Session& s, std::string_view name);
void recordValue(Session& s, double value);
double assignTotal(Session& s);
void commitLine(Session& s);
void clearCurrent(Session& s);
void invalidate(Session& s);
void markAllValid(Session& s);
void clearTotals(Session& s);

}  // namespace vantorell
