#include "fields/column_table.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/memory_platform.h"
#include "session.h"

namespace vantorell {
namespace {

// The column table in its plainest form: one list in the order of
// creation, every operation a sweep over all of it.
struct ModelEntry {
  double total = 0.0;
  double current = 0.0;
  int column = 0;
  int firstLine = 0;
  int endLine = 0;
  bool valid = false;
  std::string name;
  bool registeredThisRun = true;  // entries of an earlier run's text sum nothing
  bool covers(int col, int line) const {
    return registeredThisRun && column == col && firstLine <= line && line < endLine;
  }
};

constexpr const char* kClosed = "(closed)";

struct Model {
  std::vector<ModelEntry> entries;
  void registerStart(int col, int line) { entries.push_back({0, 0, col, line, 0, false, ""}); }
  void registerTotal(int col, int line, const std::string& name) {
    for (ModelEntry& e : entries) {
      if (e.column == col && e.name.empty()) {
        e.name = name;
        e.total = 0;
        e.endLine = line;
        return;
      }
    }
    entries.push_back({0, 0, col, 0, line, false, name});
  }
  void record(int col, int line, double v) {
    for (ModelEntry& e : entries) {
      if (e.covers(col, line)) e.current = v;
    }
  }
  void invalidate(int col, int line) {
    for (ModelEntry& e : entries) {
      if (e.covers(col, line)) e.valid = false;
    }
  }
  void commit() {
    for (ModelEntry& e : entries) e.total += e.current;
  }
  void clearCurrent() {
    for (ModelEntry& e : entries) e.current = 0;
  }
  // C fields left open by the run before are closed for good, and what the
  // run before registered counts only when this run registers it again.
  void startRun() {
    for (ModelEntry& e : entries) {
      if (e.name.empty()) e.name = kClosed;
      e.registeredThisRun = false;
    }
  }
  void startPass() {
    for (ModelEntry& e : entries) {
      e.valid = true;
      e.total = 0;
    }
  }
};

class ColumnTableTest : public ::testing::Test {
 protected:
  MemoryPlatform os;
  Session s{os};
  // Bound to the session's own table, so it must be declared after the session.
  ColumnTable& table = s.program.columns;

  void at(int column, int line) {
    s.line.column = column;
    s.pass.lineNumber = line;
  }
  // The later passes of the run whose pass 1 registered the fields.
  void startPass() {
    s.enterPass(Pass::Two);
    markAllValid(s);
    clearTotals(s);
  }
  const ColumnEntry* find(int column, int firstLine, int endLine, const std::string& name) {
    for (const ColumnEntry& e : table.entries) {
      if (e.column == column && e.firstLine == firstLine && e.endLine == endLine && e.name == name)
        return &e;
    }
    return nullptr;
  }
};

TEST_F(ColumnTableTest, SumsTheCleanLinesFromTheCFieldToTheTField) {
  at(4, 2), registerStart(s);
  at(4, 5), registerTotal(s, " TOT");
  startPass();
  const double values[] = {7, 1, 2, 4, 8, 16};  // lines 0 to 5
  for (int line = 0; line < 6; ++line) {
    clearCurrent(s);
    at(4, line), recordValue(s, values[line]);
    at(5, line), recordValue(s, 1000);  // one column to the right: not summed
    if (line == 3) {
      // Dropping the 4 leaves 2 + 8. The 16 falls on the T field's own line, outside the range.
      clearCurrent(s);  // a line on which something failed adds nothing
    } else {
      commitLine(s);
    }
  }
  ASSERT_EQ(table.entries.size(), 1u);
  EXPECT_EQ(table.entries[0].total, 2 + 8);  // lines 2 to 4, without line 3
  EXPECT_TRUE(table.entries[0].valid);
  at(4, 3), invalidate(s);
  EXPECT_FALSE(table.entries[0].valid);
}

TEST_F(ColumnTableTest, ClaimsTheOldestOpenColumnOrSumsFromTheTop) {
  at(0, 1), registerStart(s);
  at(0, 3), registerTotal(s, "A");
  at(0, 4), registerStart(s);
  at(0, 6), registerTotal(s, "B");
  at(0, 8), registerTotal(s, "C");  // no open column left: sums from line 0
  at(9, 2), registerStart(s);       // never claimed: covers no line
  EXPECT_NE(find(0, 1, 3, "A"), nullptr);
  EXPECT_NE(find(0, 4, 6, "B"), nullptr);
  EXPECT_NE(find(0, 0, 8, "C"), nullptr);
  // An unclaimed C field is not counted as an entry.
  EXPECT_EQ(table.entries.size(), 3u);
}

TEST_F(ColumnTableTest, ARepeatedRegistrationAddsNothing) {
  for (int run = 0; run < 1000; ++run) {
    at(3, 1), registerStart(s);
    at(3, 4), registerTotal(s, "T1");
    at(7, 9), registerTotal(s, "T2");
    at(11, 2), registerStart(s);  // a C field without a T field
  }
  EXPECT_EQ(table.entries.size(), 2u);
  ASSERT_NE(findColumn(table, 11), nullptr);
  // Equal C fields share one open record whose count grows.
  EXPECT_EQ(findColumn(table, 11)->open.size(), 1u);
  EXPECT_EQ(findColumn(table, 11)->open[0].count, 1000u);
  EXPECT_EQ(table.columns.size(), 3u);  // one index for each column that holds fields
}

// Random templates and passes: the table must give every column the total
// and the validity that the plain rule gives it.
TEST_F(ColumnTableTest, AgreesWithThePlainRule) {
  std::mt19937 random(12345);
  auto pick = [&](int n) { return static_cast<int>(random() % n); };
  for (int trial = 0; trial < 200; ++trial) {
    MemoryPlatform trialOs;
    Session trialSession(trialOs);
    Session& t = trialSession;
    Model model;
    const int lines = 1 + pick(40);
    const int columns = 1 + pick(4);
    for (int run = 0; run < 1 + pick(3); ++run) {
      t.enterPass(Pass::One);  // pass 1 begins the run
      markAllValid(t);
      clearTotals(t);
      model.startRun();
      for (int line = 0; line < lines; ++line) {
        for (int col = 0; col < columns; ++col) {
          int kind = pick(10);
          t.line.column = col;
          t.pass.lineNumber = line;
          if (kind == 0 || kind == 2) {
            std::string name(1, static_cast<char>('A' + pick(3)));
            registerTotal(t, name);
            model.registerTotal(col, line, name);
          }
          if (kind == 1 || kind == 2) {
            registerStart(t);
            model.registerStart(col, line);
          }
        }
      }
      for (int pass = 0; pass < 2; ++pass) {
        t.enterPass(Pass::Two);  // two runs of pass 2
        markAllValid(t);
        clearTotals(t);
        model.startPass();
        for (int line = 0; line < lines; ++line) {
          clearCurrent(t);
          model.clearCurrent();
          bool clean = true;
          for (int col = 0; col < columns; ++col) {
            t.line.column = col;
            t.pass.lineNumber = line;
            if (pick(8) == 0) {
              invalidate(t);
              model.invalidate(col, line);
              clean = false;
            } else if (pick(3) != 0) {
              double v = 1 + pick(100);
              recordValue(t, v);
              model.record(col, line, v);
            }
          }
          if (clean) {
            commitLine(t);
            model.commit();
          } else {
            clearCurrent(t);
            model.clearCurrent();
          }
        }
        for (const ModelEntry& m : model.entries) {
          if (m.name.empty() || m.name == kClosed || !m.registeredThisRun) continue;
          const ColumnEntry* e = nullptr;
          for (const ColumnEntry& c : t.program.columns.entries) {
            if (c.column == m.column && c.firstLine == m.firstLine && c.endLine == m.endLine &&
                c.name == m.name) {
              e = &c;
            }
          }
          ASSERT_NE(e, nullptr) << "trial " << trial;
          EXPECT_EQ(e->total, m.total) << "trial " << trial;
          EXPECT_EQ(e->valid, m.valid) << "trial " << trial;
        }
      }
    }
  }
}

// In a series the entries that an earlier document's pass 1 registered and
// this one's did not (its lines moved, as a two-line answer moves them) sum
// nothing and assign nothing; those it registers again count as ever.
TEST_F(ColumnTableTest, EntriesOfAnEarlierRunSumNothing) {
  s.enterPass(Pass::One);
  markAllValid(s);
  at(4, 1), registerStart(s);
  at(4, 3), registerTotal(s, "OLD");
  at(8, 1), registerStart(s);
  at(8, 3), registerTotal(s, "KEPT");
  s.enterPass(Pass::One);  // the next document run
  markAllValid(s);
  at(4, 2), registerStart(s);
  at(4, 4), registerTotal(s, "NEW");
  at(8, 1), registerStart(s);
  at(8, 3), registerTotal(s, "KEPT");
  startPass();
  for (int line = 0; line < 5; ++line) {
    clearCurrent(s);
    at(4, line), recordValue(s, 1 << line);
    at(8, line), recordValue(s, 10);
    commitLine(s);
  }
  EXPECT_EQ(find(4, 1, 3, "OLD")->total, 0.0);
  EXPECT_EQ(find(4, 2, 4, "NEW")->total, 4 + 8);
  EXPECT_EQ(find(8, 1, 3, "KEPT")->total, 20.0);
  EXPECT_EQ(table.entries.size(), 3u);
  at(4, 3);
  EXPECT_EQ(assignTotal(s), 0.0);  // OLD ends here, but assigns nothing
  at(4, 4);
  EXPECT_EQ(assignTotal(s), 12.0);
}

// The line loop clears nothing before a line: committing forgets the values.
TEST_F(ColumnTableTest, CommittedValuesAreForgotten) {
  at(4, 0), registerStart(s);
  at(4, 3), registerTotal(s, "TOT");
  startPass();
  at(4, 1), recordValue(s, 5);
  commitLine(s);
  at(4, 2), commitLine(s);  // a line that recorded nothing adds nothing
  // A value kept after its commit would make this 10.
  EXPECT_EQ(find(4, 0, 3, "TOT")->total, 5.0);
}

TEST_F(ColumnTableTest, ManyColumnsAtOneColumnStayFast) {
  // 50,000 C and T pairs down one column, each summing three lines.
  const int pairs = 50000;
  for (int i = 0; i < pairs; ++i) {
    at(0, 4 * i), registerStart(s);
    at(0, 4 * i + 3), registerTotal(s, "X");
  }
  at(0, 4 * pairs), registerTotal(s, "ALL");
  startPass();
  for (int line = 0; line < 4 * pairs; ++line) {
    clearCurrent(s);
    at(0, line), recordValue(s, 1);
    commitLine(s);
  }
  EXPECT_EQ(find(0, 0, 4 * pairs, "ALL")->total, 4.0 * pairs);
  EXPECT_EQ(find(0, 4 * 77, 4 * 77 + 3, "X")->total, 3.0);
}

}  // namespace
}  // namespace vantorell
