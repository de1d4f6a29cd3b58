#include "fields/column_table.h"

#include "driver/session.h"

namespace vantorell {

// Placeholders until the column table lands.
void registerStart(Session&) {}
void registerTotal(Session&, std::string_view) {}
void recordValue(Session&, double) {}
double assignTotal(Session&) { return 0.0; }
void commitLine(Session&) {}
void clearCurrent(Session&) {}
void invalidate(Session&) {}
void markAllValid(Session&) {}
void clearTotals(Session&) {}

}  // namespace vantorell
