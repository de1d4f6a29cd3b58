// CSV text as spreadsheets export it: records of fields split by one separator
// character; a field in double quotes may hold the separator, line ends and
// doubled quotes, which stand for one quote.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/text_io.h"

namespace vantorell {

// The records of a CSV text, every field's value kept in one string.
class CsvTable {
 public:
  // The number of records, a header row included.
  size_t size() const { return recordEnds_.size(); }
  size_t fieldCount(size_t record) const { return recordEnds_[record] - firstField(record); }
  // The value of a field; empty for an index past the record's last field.
  std::string_view field(size_t record, size_t index) const;

  // The first field of the first record whose value is name; npos when
  // there is none. It takes the same time however long the record is.
  size_t firstRecordIndex(std::string_view name) const;

  // Build the table: a character of the current field, the end of a field,
  // the end of a record. The end of the first record indexes its fields.
  void append(char c) { text_.push_back(c); }
  void endField() { fieldEnds_.push_back(text_.size()); }
  void endRecord();

 private:
  size_t firstField(size_t record) const { return record == 0 ? 0 : recordEnds_[record - 1]; }
  // Looks names up as views, without making a string of each.
  struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
  };

  std::string text_;
  std::vector<size_t> fieldEnds_;   // where each field's value ends in text_
  std::vector<size_t> recordEnds_;  // where each record's fields end in fieldEnds_
  std::unordered_map<std::string, size_t, NameHash, std::equal_to<>> firstRecord_;
};

// Where a quoted field that is never closed opens: its record (counting from
// 1, a header row included) and its line of the text.
struct CsvFault {
  size_t record = 0;
  int64_t line = 0;
};

// Reads every record of input into table, which it replaces. A UTF-8
// byte-order mark at the start is skipped and an empty line holds no record.
// Returns the fault when a quoted field is never closed.
std::optional<CsvFault> readCsv(TextReader& input, char separator, CsvTable& table);

// Records first to last of a CSV table, counted from 1, the first after the
// header row (so a record's number is its index in the table).
struct RecordRange {
  static constexpr size_t kToTheEnd = static_cast<size_t>(-1);
  size_t first = 1;
  size_t last = kToTheEnd;
  bool operator==(const RecordRange&) const = default;
};

// The answers of a mail merge from a CSV file: the header row names the
// columns, and each document run takes its answers from the next data row
// that is chosen (every one when no range is).
struct MergeAnswers {
  CsvTable table;
  size_t row = 1;  // the record that the current document run takes its answers from
  std::vector<std::string> reportedMissing;  // names without a column reported in this run

  // The column whose header is name (the first, when several are); npos
  // when there is none.
  size_t column(std::string_view name) const { return table.firstRecordIndex(name); }
  // Takes only the records of chosen (ranges in file order, apart), those
  // past the table's last left out, and starts at the first of them.
  // Without a call every record is taken.
  void choose(std::vector<RecordRange> chosen);
  bool rowFollows() const { return next_ < table.size(); }
  void nextRow() {
    row = next_;
    reportedMissing.clear();
    if (chosen_.empty()) {
      ++next_;
    } else {
      nextChosen();
    }
  }

 private:
  // Moves on to the chosen range that holds row, and finds the record after it.
  void nextChosen() {
    range_ = nextRange_;
    findNext();
  }
  void findNext();

  std::vector<RecordRange> chosen_;  // empty: every record
  size_t range_ = 0;                 // the chosen range that holds row
  size_t next_ = 2;                  // the record after row; table.size() or more when none follows
  size_t nextRange_ = 0;             // the chosen range that holds next_
};

}  // namespace vantorell
