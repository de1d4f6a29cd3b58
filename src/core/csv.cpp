#include "core/csv.h"

#include <algorithm>

namespace vantorell {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

enum class State {
  FieldStart,
  Plain,          // in a field without quotes
  Quoted,         // inside the quotes of a field
  QuoteInQuoted,  // after a quote inside a quoted field: a doubled one or the closing one
};

}  // namespace

std::string_view CsvTable::field(size_t record, size_t index) const {
  if (index >= fieldCount(record)) return {};
  size_t at = firstField(record) + index;
  size_t begin = at == 0 ? 0 : fieldEnds_[at - 1];
  return std::string_view(text_).substr(begin, fieldEnds_[at] - begin);
}

std::optional<CsvFault> readCsv(TextReader& input, char separator, CsvTable& table) {
  table = CsvTable{};
  State state = State::FieldStart;
  bool recordStarted = false;  // the current record holds a character
  CsvFault openQuote;
  int64_t lineNumber = 0;
  std::string line;
  // A text without a line feed whose rows end in lone CRs (as old Mac
  // files have them) reads as one line: its CRs end its rows.
  bool carriageReturnsEndRows = false;
  while (input.readLine(line, std::string::npos)) {
    std::string_view text = line;
    if (++lineNumber == 1) {
      if (text.starts_with(kByteOrderMark)) text.remove_prefix(3);
      carriageReturnsEndRows = !text.ends_with('\n') && text.find('\r') != std::string::npos;
    }
    for (char c : text) {
      if (carriageReturnsEndRows && c == '\r') {
        ++lineNumber;  // the text after it is on the next line
        if (state != State::Quoted) c = '\n';
      }
      if (state == State::Quoted) {
        if (c == '"') {
          state = State::QuoteInQuoted;
        } else {
          table.append(c);
        }
        continue;
      }
      if (state == State::QuoteInQuoted && c == '"') {
        table.append(c);
        state = State::Quoted;
        continue;
      }
      if (c == separator || c == '\n') {
        // An empty line is no record; a separator before it makes one.
        if (c == '\n' && !recordStarted) continue;
        table.endField();
        state = State::FieldStart;
        if (c == '\n') {
          table.endRecord();
          recordStarted = false;
        } else {
          recordStarted = true;
        }
        continue;
      }
      recordStarted = true;
      if (state == State::FieldStart && c == '"') {
        state = State::Quoted;
        openQuote = {table.size() + 1, lineNumber};
        continue;
      }
      // Text after a closing quote joins the field, as does a quote inside
      // a field that does not start with one.
      table.append(c);
      state = State::Plain;
    }
  }
  if (state == State::Quoted) return openQuote;
  if (recordStarted) {
    table.endField();
    table.endRecord();
  }
  return std::nullopt;
}

void CsvTable::endRecord() {
  recordEnds_.push_back(fieldEnds_.size());
  if (recordEnds_.size() > 1) return;
  for (size_t i = fieldCount(0); i-- > 0;)
    firstRecord_.insert_or_assign(std::string(field(0, i)), i);
}

size_t CsvTable::firstRecordIndex(std::string_view name) const {
  auto found = firstRecord_.find(name);
  return found == firstRecord_.end() ? std::string_view::npos : found->second;
}

void MergeAnswers::choose(std::vector<RecordRange> chosen) {
  chosen_.clear();
  for (RecordRange range : chosen) {
    if (range.first >= table.size()) break;
    range.last = std::min(range.last, table.size() - 1);
    chosen_.push_back(range);
  }
  range_ = 0;
  row = chosen_.empty() ? table.size() : chosen_[0].first;
  findNext();
}

void MergeAnswers::findNext() {
  nextRange_ = range_;
  if (chosen_.empty() || range_ >= chosen_.size() || row < chosen_[range_].last) {
    next_ = row + 1;
    return;
  }
  nextRange_ = range_ + 1;
  next_ = nextRange_ < chosen_.size() ? chosen_[nextRange_].first : table.size();
}

}  // namespace vantorell
