// Reads fuzzed bytes as a CSV file of a mail merge: the first byte is the
// separator (any byte that --answers-separator takes; a quote or a line end
// reads as a comma), the rest is the file's text. Any text must be read or
// refused for a quote that is never closed; read in pieces of one byte it
// gives what it gives at once; and once read, its records written back as
// a spreadsheet would write them, in two ways, read again as the same
// records:
// - every field quoted, rows ending in CR LF (as are line ends inside a
//   field, which DOS reading turns back), after a byte-order mark;
// - a field quoted only when it must be, rows ending in LF.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/csv.h"
#include "core/text_io.h"

namespace {

using vantorell::CsvFault;
using vantorell::CsvTable;

void require(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "broken guarantee: %s\n", what);
  std::abort();
}

// Hands on the text at most `piece` bytes at a time.
class PieceSource : public vantorell::ByteSource {
 public:
  PieceSource(std::string_view text, size_t piece) : text_(text), piece_(piece) {}
  size_t read(char* buffer, size_t n) override {
    size_t count = std::min({n, piece_, text_.size()});
    std::copy_n(text_.data(), count, buffer);
    text_.remove_prefix(count);
    return count;
  }

 private:
  std::string_view text_;
  size_t piece_;
};

std::optional<CsvFault> read(std::string_view text, size_t piece, char separator, CsvTable& table) {
  vantorell::TextReader reader(std::make_unique<PieceSource>(text, piece));
  return vantorell::readCsv(reader, separator, table);
}

bool sameRecords(const CsvTable& a, const CsvTable& b) {
  if (a.size() != b.size()) return false;
  for (size_t record = 0; record < a.size(); ++record) {
    if (a.fieldCount(record) != b.fieldCount(record)) return false;
    for (size_t i = 0; i < a.fieldCount(record); ++i) {
      if (a.field(record, i) != b.field(record, i)) return false;
    }
  }
  return true;
}

// Whether a field must be quoted to read back as itself when the record is
// written with LF line ends.
bool needsQuotes(const CsvTable& table, size_t record, size_t index, char separator) {
  std::string_view value = table.field(record, index);
  // The text's start could read as a byte-order mark.
  if (record == 0 && index == 0 && (value.empty() || value.front() == '\xEF')) return true;
  if (value.empty()) return table.fieldCount(record) == 1;  // else the row is an empty line
  return value.front() == '"' || value.find_first_of("\r\n") != std::string_view::npos ||
         value.find(separator) != std::string_view::npos;
}

void appendQuoted(std::string_view value, std::string_view lineEnd, std::string& out) {
  out.push_back('"');
  for (char c : value) {
    if (c == '"') out.push_back('"');
    if (c == '\n') {
      out.append(lineEnd);
    } else {
      out.push_back(c);
    }
  }
  out.push_back('"');
}

std::string write(const CsvTable& table, char separator, bool quoteAll) {
  std::string out(quoteAll ? "\xEF\xBB\xBF" : "");
  const std::string_view lineEnd = quoteAll ? "\r\n" : "\n";
  for (size_t record = 0; record < table.size(); ++record) {
    for (size_t i = 0; i < table.fieldCount(record); ++i) {
      if (i > 0) out.push_back(separator);
      if (quoteAll || needsQuotes(table, record, i, separator)) {
        appendQuoted(table.field(record, i), lineEnd, out);
      } else {
        out.append(table.field(record, i));
      }
    }
    out.append(lineEnd);
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  char separator = static_cast<char>(data[0]);
  if (separator == '"' || separator == '\n' || separator == '\r') separator = ',';
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);

  CsvTable table;
  const std::optional<CsvFault> fault = read(text, text.size() + 1, separator, table);
  CsvTable inPieces;
  const std::optional<CsvFault> faultInPieces = read(text, 1, separator, inPieces);
  require(fault.has_value() == faultInPieces.has_value() && sameRecords(table, inPieces),
          "the text read in pieces of one byte reads as the text read at once");
  if (fault) {
    require(fault->record == faultInPieces->record && fault->line == faultInPieces->line,
            "the text read in pieces of one byte has its unclosed quote where it was");
    // Nothing after an unclosed quote ends a record.
    require(fault->record == table.size() + 1,
            "the unclosed quote opens the record after the last");
    // Lone CRs end the lines of a text without a line feed.
    const auto lines = static_cast<int64_t>(std::max(std::count(text.begin(), text.end(), '\n'),
                                                     std::count(text.begin(), text.end(), '\r'))) +
                       1;
    require(fault->line >= 1 && fault->line <= lines,
            "the unclosed quote opens on a line of the text");
    return 0;
  }
  for (size_t record = 0; record < table.size(); ++record)
    require(table.fieldCount(record) >= 1, "a record holds a field");

  for (bool quoteAll : {true, false}) {
    // A field with CR LF inside (from CR CR LF) reads back as LF unless its
    // line ends are written as CR LF.
    if (!quoteAll) {
      bool crLfInside = false;
      for (size_t record = 0; record < table.size(); ++record) {
        for (size_t i = 0; i < table.fieldCount(record); ++i)
          crLfInside |= table.field(record, i).find("\r\n") != std::string_view::npos;
      }
      if (crLfInside) continue;
    }
    const std::string written = write(table, separator, quoteAll);
    CsvTable again;
    require(!read(written, written.size() + 1, separator, again).has_value(),
            "records written back read without a fault");
    require(sameRecords(table, again), "records written back read as the same records");
  }
  return 0;
}
