/*
 * Checks how delimited text becomes a table of records and how a merge then walks through that
 * table. Texts are opened with openTextInput and parsed by readCsv, so the expected records show
 * the work of both, line ends and Ctrl-Z included. A successful read returns no fault; an unclosed
 * quote returns its record and line. MergeAnswers uses record 0 as the header, finds columns by
 * its names and steps through the chosen records after it.
 */
#include "core/csv.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/files.h"

namespace vantorell {
namespace {

using Records = std::vector<std::vector<std::string>>;

// Copies as many fields as each record really has, so a missing or an extra empty field shows up
// as a difference.
Records recordsOf(const CsvTable& table) {
  Records records(table.size());
  for (size_t r = 0; r < table.size(); ++r) {
    for (size_t i = 0; i < table.fieldCount(r); ++i) records[r].emplace_back(table.field(r, i));
  }
  return records;
}

struct ReadCase {
  const char* what;
  // A std::string and not a C string, because one case holds a NUL byte and needs its length
  // given.
  std::string text;
  char separator;
  Records records;
};

TEST(ReadCsv, FieldsAndRecords) {
  const ReadCase cases[] = {
      {"plain fields", "a,b,c\n1,2,3\n", ',', {{"a", "b", "c"}, {"1", "2", "3"}}},
      {"no last line end", "a,b\n1,2", ',', {{"a", "b"}, {"1", "2"}}},
      {"CR LF row ends", "a,b\r\n1,2\r\n", ',', {{"a", "b"}, {"1", "2"}}},
      {"empty fields", ",x,\n,,\n", ',', {{"", "x", ""}, {"", "", ""}}},
      {"a separator in quotes", "\"Smith, Jo\",b\n", ',', {{"Smith, Jo", "b"}}},
      {"doubled quotes", "\"say \"\"hi\"\"\",\"\"\"\"\n", ',', {{"say \"hi\"", "\""}}},
      {"an empty quoted field", "\"\",x\n\"\"\n", ',', {{"", "x"}, {""}}},
      {"a line end in quotes",
       "\"1 High St\nFlat 2\",b\nc,d\n",
       ',',
       {{"1 High St\nFlat 2", "b"}, {"c", "d"}}},
      {"CR LF in quotes reads as LF", "\"one\r\ntwo\"\r\n", ',', {{"one\ntwo"}}},
      {"a quote inside a plain field", "5\" disk,b\n", ',', {{"5\" disk", "b"}}},
      {"text after a closing quote", "\"Jo\" Jr,b\n", ',', {{"Jo Jr", "b"}}},
      {"a byte-order mark at the start", "\xEF\xBB\xBFname\nJo\n", ',', {{"name"}, {"Jo"}}},
      {"a byte-order mark later is text", "a\n\xEF\xBB\xBF\n", ',', {{"a"}, {"\xEF\xBB\xBF"}}},
      {"empty lines hold no record", "\na\n\n\nb\n\n", ',', {{"a"}, {"b"}}},
      {"blanks are kept", " a , b \n", ',', {{" a ", " b "}}},
      {"semicolons", "a;\"b;c\";d,e\n", ';', {{"a", "b;c", "d,e"}}},
      {"tabs", "a\tb c\t\"d\te\"\n", '\t', {{"a", "b c", "d\te"}}},
      {"a Ctrl-Z ends the text",
       "a,b\n1,2\n\x1A"
       "3,4\n",
       ',',
       {{"a", "b"}, {"1", "2"}}},
      {"NUL and high bytes are text",
       std::string("a\0\xFF,b\n", 6),
       ',',
       {{std::string("a\0\xFF", 3), "b"}}},
      {"an empty text", "", ',', {}},
      {"only a byte-order mark", "\xEF\xBB\xBF", ',', {}},
      {"lone CR row ends without a line feed",
       "a,b\r1,2\r\r3\r",
       ',',
       {{"a", "b"}, {"1", "2"}, {"3"}}},
      {"a lone CR in quotes stays", "\"x\ry\"\rz", ',', {{"x\ry"}, {"z"}}},
      {"lone CRs beside a line feed are text", "a\rb\nc\r\n", ',', {{"a\rb"}, {"c"}}},
  };
  for (const ReadCase& c : cases) {
    InputFile input = openTextInput(c.text);
    CsvTable table;
    EXPECT_EQ(readCsv(input.reader(), c.separator, table), std::nullopt) << c.what;
    EXPECT_EQ(recordsOf(table), c.records) << c.what;
  }
}

struct FaultCase {
  const char* what;
  std::string text;
  size_t record;
  int64_t line;
};

TEST(ReadCsv, UnclosedQuoteNamesItsRecordAndLine) {
  const FaultCase cases[] = {
      {"in the header", "\"a,b\n1,2\n", 1, 1},
      {"in the last field", "a,b\n1,\"2\n", 2, 2},
      {"after a quoted line end", "a\n\"x\ny\"\nb,\"c\n\nd\n", 3, 4},
      {"a doubled quote does not close", "a\n\"x\"\"\n", 2, 2},
      {"a quote alone", "\"", 1, 1},
      {"lines that lone CRs end", "a\r\"x\ry\rz", 2, 2},
  };
  for (const FaultCase& c : cases) {
    InputFile input = openTextInput(c.text);
    CsvTable table;
    std::optional<CsvFault> fault = readCsv(input.reader(), ',', table);
    // Stops the test here, as the lines below read through fault.
    ASSERT_TRUE(fault.has_value()) << c.what;
    EXPECT_EQ(fault->record, c.record) << c.what;
    EXPECT_EQ(fault->line, c.line) << c.what;
  }
}

// Random records, written out as a spreadsheet would (fields quoted when
// they need it, LF or CR LF row ends, with or without a last line end),
// read back as they were.
TEST(ReadCsv, ReadsBackWhatIsWritten) {
  std::mt19937 random(11);
  // Without a CR in the alphabet the fields can come back unchanged, since a CR LF inside quotes
  // would be read as LF.
  const std::string alphabet = "ab ,;\"\n\t";
  for (int round = 0; round < 2000; ++round) {
    const char separator = round % 3 == 0 ? ';' : ',';
    Records records(random() % 5);
    std::string text;
    for (auto& record : records) {
      record.resize(1 + random() % 4);
      for (size_t i = 0; i < record.size(); ++i) {
        std::string& field = record[i];
        for (size_t n = random() % 6; n > 0; --n) field += alphabet[random() % alphabet.size()];
        // Quotes are needed around a quote, a line feed or the separator in use. A record of one
        // empty field needs them too, since its line would otherwise be empty and hold no record.
        // One field in four is quoted without need.
        const bool quoted =
            field.find_first_of(std::string("\"\n") + separator) != std::string::npos ||
            (record.size() == 1 && field.empty()) || random() % 4 == 0;
        if (i > 0) text += separator;
        if (!quoted) {
          text += field;
          continue;
        }
        text += '"';
        for (char c : field) text.append(c == '"' ? 2 : 1, c);
        text += '"';
      }
      text += random() % 2 == 0 ? "\n" : "\r\n";
    }
    // The text ends with a row end here, so the first pop takes the LF. A CR before it can only
    // belong to that row end, as fields hold none.
    if (!text.empty() && random() % 2 == 0) {  // no last line end
      text.pop_back();
      if (text.ends_with('\r')) text.pop_back();
    }
    InputFile input = openTextInput(text);
    CsvTable table;
    ASSERT_EQ(readCsv(input.reader(), separator, table), std::nullopt) << text;
    ASSERT_EQ(recordsOf(table), records) << text;
  }
}

// A record shorter than another reads as empty past its last field; the
// header names the columns.
TEST(MergeAnswers, ColumnsByExactHeader) {
  InputFile input = openTextInput("Name,Town,name\nJo\n");
  MergeAnswers answers;
  ASSERT_EQ(readCsv(input.reader(), ',', answers.table), std::nullopt);
  // Columns count from 0 and match exactly, so letter case and a trailing blank matter. The header
  // has no empty name, hence npos for "".
  EXPECT_EQ(answers.column("Name"), 0u);
  EXPECT_EQ(answers.column("name"), 2u);
  EXPECT_EQ(answers.column("Town"), 1u);
  EXPECT_EQ(answers.column("Town "), std::string_view::npos);
  EXPECT_EQ(answers.column(""), std::string_view::npos);
  EXPECT_EQ(answers.table.field(1, 0), "Jo");
  EXPECT_EQ(answers.table.field(1, 1), "");
  EXPECT_FALSE(answers.rowFollows());
}

// Of two columns with one header, the first is taken, and a header read
// anew is looked up anew.
TEST(MergeAnswers, FirstOfEqualHeadersAndAHeaderReadAgain) {
  MergeAnswers answers;
  InputFile first = openTextInput("A,B,A,\n1,2,3,4\n");
  ASSERT_EQ(readCsv(first.reader(), ',', answers.table), std::nullopt);
  EXPECT_EQ(answers.column("A"), 0u);
  EXPECT_EQ(answers.column(""), 3u);
  // The same table is filled again after its columns were looked up, so a position remembered from
  // the first header would give 0 for A instead of 1.
  InputFile second = openTextInput("B,A\n");
  ASSERT_EQ(readCsv(second.reader(), ',', answers.table), std::nullopt);
  EXPECT_EQ(answers.column("A"), 1u);
  EXPECT_EQ(answers.column(""), std::string_view::npos);
}

}  // namespace
}  // namespace vantorell

namespace vantorell {
namespace {

// The records a merge takes from a table of five, one per document run.
std::vector<size_t> rowsTaken(const std::vector<RecordRange>& chosen) {
  InputFile input = openTextInput("Name\nA\nB\nC\nD\nE\n");
  MergeAnswers answers;
  EXPECT_EQ(readCsv(input.reader(), ',', answers.table), std::nullopt);
  // With no ranges choose is not called, which tests the default of taking every record.
  if (!chosen.empty()) answers.choose(chosen);
  std::vector<size_t> rows;
  for (;;) {
    // The current row is valid before any step, so it is noted first; nextRow is called only after
    // rowFollows has said yes.
    rows.push_back(answers.row);
    if (!answers.rowFollows()) return rows;
    answers.nextRow();
  }
}

// Ranges include both ends and count from 1, the first record after the header. {1,2} with {4,9}
// gives 1, 2, 4, 5 from five records, and a range wholly past the end, such as {7,9}, ends the
// merge without another row.
TEST(MergeAnswers, ChosenRecordsInFileOrder) {
  constexpr size_t kEnd = RecordRange::kToTheEnd;
  struct Case {
    std::vector<RecordRange> chosen;
    std::vector<size_t> rows;
  };
  const Case cases[] = {
      {{}, {1, 2, 3, 4, 5}},
      {{{3, 3}}, {3}},
      {{{2, 4}}, {2, 3, 4}},
      {{{4, kEnd}}, {4, 5}},
      {{{1, 1}, {3, 3}, {5, 5}}, {1, 3, 5}},
      {{{1, 2}, {4, 9}}, {1, 2, 4, 5}},  // past the table's last record: left out
      {{{5, 5}, {7, 9}}, {5}},
      {{{1, 1}, {5, kEnd}}, {1, 5}},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(rowsTaken(cases[i].chosen), cases[i].rows) << "case " << i;
  }
}

}  // namespace
}  // namespace vantorell
