/*
 * Checks the conversion between UTF-8 and single-byte code pages at three levels: the tables of a
 * CodePage, the decoding source and encoding sink built on it, and whole program runs in memory.
 * Input passes from a PieceSource through a TextReader into the DecodingSource, which writes '?'
 * for what it cannot convert and logs the reason in the page. takeUnreadable fetches that log, so
 * it has to be called after the read it belongs to.
 */
#include "core/codepage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/memory_platform.h"
#include "driver/run_control.h"

namespace vantorell {
namespace {

// Returns null after recording a failure when the page cannot be loaded, so callers assert on the
// pointer before they use it.
std::unique_ptr<CodePage> load(const std::string& name) {
  std::string error;
  auto page = CodePage::load(name, error);
  EXPECT_NE(page, nullptr) << error;
  return page;
}

// Hands on its text at most step bytes a read, so that sequences and lines
// are cut at every place.
class PieceSource : public ByteSource {
 public:
  PieceSource(std::string text, size_t step) : text_(std::move(text)), step_(step) {}
  size_t read(char* buffer, size_t n) override {
    // The smallest of the buffer, the step and the remaining text decides the size. At the end of
    // the text this is 0, which tells the reader that no more follows; a step of 0 would look the
    // same.
    size_t count = std::min({n, step_, text_.size() - at_});
    std::memcpy(buffer, text_.data() + at_, count);
    at_ += count;
    return count;
  }

 private:
  std::string text_;
  size_t step_;
  size_t at_ = 0;
};

// Every read of a decoding source, with what the page logged after it.
struct Read {
  std::string text;
  std::string unreadable;
};

// Collects the reads one by one instead of joining them, so a test can see where the source
// divides the text. A small bufferSize forces divisions inside a line.
std::vector<Read> decodeReads(CodePage& page, const std::string& utf8, size_t step,
                              size_t bufferSize = 4096) {
  DecodingSource source(page,
                        std::make_unique<TextReader>(std::make_unique<PieceSource>(utf8, step)));
  std::vector<Read> reads;
  std::string buffer(bufferSize, '\0');
  while (size_t n = source.read(buffer.data(), buffer.size())) {
    // The log is taken before the next read, or the reports of two reads would run together.
    reads.push_back({buffer.substr(0, n), takeUnreadable(page)});
  }
  return reads;
}

TEST(CodePage, KnownCharactersHaveTheirBytes) {
  struct Case {
    const char* page;
    char32_t code;
    int byte;
  };
  // A byte of -1 means that the page has no such character, as with the euro sign in 437. The same
  // sign has a different byte in 858 and in 1252, and the name may carry the prefix CP.
  const Case cases[] = {
      {"437", U'é', 0x82},  {"437", U'─', 0xC4},  {"437", U'╬', 0xCE},    {"437", U'€', -1},
      {"850", U'Ä', 0x8E},  {"850", U'ß', 0xE1},  {"858", U'€', 0xD5},    {"866", U'Я', 0x9F},
      {"1252", U'€', 0x80}, {"1252", U'é', 0xE9}, {"CP1252", U'ü', 0xFC}, {"437", U'A', 'A'},
      {"437", U'\n', '\n'},
  };
  for (const Case& c : cases) {
    auto page = load(c.page);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->byteOf(c.code), c.byte)
        << c.page << " U+" << std::hex << static_cast<unsigned>(c.code);
  }
}

// Every byte of a code page reads back from its UTF-8 form, undefined
// bytes too, so no byte written is lost.
TEST(CodePage, EveryByteReadsBackFromItsUtf8) {
  // Holds the bytes 0 to 255 in order, control characters and the zero byte included, so one round
  // trip covers the whole table.
  std::string all;
  for (int byte = 0; byte < 256; ++byte) all.push_back(static_cast<char>(byte));
  for (const char* name : {"437", "850", "858", "866", "1252", "ISO-8859-15", "KOI8-R"}) {
    auto page = load(name);
    ASSERT_NE(page, nullptr);
    std::string back;
    EXPECT_TRUE(page->fromUtf8(page->toUtf8(all), back)) << name;
    EXPECT_EQ(back, all) << name;
  }
  // 0x81 is undefined in 1252 and stands for U+0081.
  EXPECT_EQ(load("1252")->toUtf8("\x81"), "\xC2\x81");
  EXPECT_EQ(load("437")->toUtf8("caf\x82 \xC4\xC4"), "café ──");
}

TEST(CodePage, RefusesWhatIsNoSingleByteCodePageKeepingAscii) {
  struct Case {
    const char* name;
    const char* error;
  };
  // The three messages separate a name that is not known, an encoding that needs more than one
  // byte for some characters, and a single-byte page whose letters and digits lie elsewhere than
  // in ASCII.
  const Case cases[] = {
      {"XYZ", "unknown code page 'XYZ'"},
      {"UTF-16", "'UTF-16' is not a single-byte code page"},
      {"UTF-8", "'UTF-8' is not a single-byte code page"},
      {"SHIFT_JIS", "'SHIFT_JIS' is not a single-byte code page"},
      {"IBM037", "code page 'IBM037' does not keep the ASCII characters"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(CodePage::load(c.name, error), nullptr) << c.name;
    EXPECT_EQ(error, c.error);
  }
}

// Whatever the pieces the text comes in, the same code-page text and the
// same reports.
TEST(DecodingSource, ConvertsTextInAnyPieces) {
  struct Case {
    std::string utf8;
    std::string text;
    std::string unreadable;
  };
  // A sequence cut short, as E2 82 before z, becomes one '?', but bytes that cannot begin or
  // continue a valid sequence become one each. The list names ten failures and counts the rest, so
  // twelve bad bytes end in \"and 2 more\". The split literal \"?\" \"?(\" keeps the characters
  // from forming a trigraph.
  const std::vector<Case> cases = {
      {"plain ascii\n", "plain ascii\n", ""},
      {"café ─┼─\n", "caf\x82 \xC4\xC5\xC4\n", ""},
      {"5 €\n", "5 ?\n", "Read as '?': U+20AC (not in code page 437)"},
      {"\xFF\xC3(\n",
       "?"
       "?(\n",
       "Read as '?': byte 0xFF (not UTF-8), byte 0xC3 (not UTF-8)"},
      {"\xE2\x82z", "?z", "Read as '?': bytes 0xE2 0x82 (not UTF-8)"},
      {"\xC0\xAF \xED\xA0\x80 \xF4\x90",
       "?? ??"
       "? ??",
       "Read as '?': byte 0xC0 (not UTF-8), byte 0xAF (not UTF-8), byte 0xED (not UTF-8), "
       "byte 0xA0 (not UTF-8), byte 0x80 (not UTF-8), byte 0xF4 (not UTF-8), byte 0x90 (not "
       "UTF-8)"},
      {"end \xC3", "end ?", "Read as '?': byte 0xC3 (not UTF-8)"},
      {"\xF0\x9F\x98\x80!", "?!", "Read as '?': U+1F600 (not in code page 437)"},
      {std::string(12, '\xFF'), std::string(12, '?'),
       "Read as '?': byte 0xFF (not UTF-8), byte 0xFF (not UTF-8), byte 0xFF (not UTF-8), byte "
       "0xFF (not UTF-8), byte 0xFF (not UTF-8), byte 0xFF (not UTF-8), byte 0xFF (not UTF-8), "
       "byte 0xFF (not UTF-8), byte 0xFF (not UTF-8), byte 0xFF (not UTF-8), and 2 more"},
  };
  auto page = load("437");
  ASSERT_NE(page, nullptr);
  for (const Case& c : cases) {
    // Steps of 1, 2 and 3 cut the longer sequences at different places, and 1000 hands over each
    // text whole. The expected result is the same for all four.
    for (size_t step : {size_t{1}, size_t{2}, size_t{3}, size_t{1000}}) {
      DecodingSource source(
          *page, std::make_unique<TextReader>(std::make_unique<PieceSource>(c.utf8, step)));
      std::string text;
      char buffer[4096];
      while (size_t n = source.read(buffer, sizeof buffer)) text.append(buffer, n);
      EXPECT_EQ(text, c.text) << c.utf8 << " step " << step;
      // One page serves all the cases, so the log must be empty again after each of them; a
      // leftover would appear in the next comparison.
      EXPECT_EQ(takeUnreadable(*page), c.unreadable) << c.utf8 << " step " << step;
    }
  }
}

// A line holding something read as '?' comes in a read of its own, and
// what the page logged belongs to it.
TEST(DecodingSource, HandsOnAFailingLineAlone) {
  auto page = load("437");
  ASSERT_NE(page, nullptr);
  // The two good lines before the failure arrive together, then each failing line alone, then the
  // remaining good lines together, the last without a line end.
  std::vector<Read> reads = decodeReads(*page, "one\ntwo\nthé € x\n\xFF\nfive\nsix", 1000);
  ASSERT_EQ(reads.size(), 4u);
  EXPECT_EQ(reads[0].text, "one\ntwo\n");
  EXPECT_EQ(reads[0].unreadable, "");
  EXPECT_EQ(reads[1].text, "th\x82 ? x\n");
  EXPECT_EQ(reads[1].unreadable, "Read as '?': U+20AC (not in code page 437)");
  EXPECT_EQ(reads[2].text, "?\n");
  EXPECT_EQ(reads[2].unreadable, "Read as '?': byte 0xFF (not UTF-8)");
  EXPECT_EQ(reads[3].text, "five\nsix");
  // A line begun by an earlier read, and a buffer that fills within the
  // failing line: the rest of it follows.
  reads = decodeReads(*page, "ab\ncd€efgh\nij\n", 1000, 4);
  std::vector<std::string> texts;
  for (const Read& r : reads) texts.push_back(r.text);
  // The first read is full after \"ab\", the line end and \"c\", before the euro sign is reached,
  // so the failing line is already begun. After that only the size of 4 divides the text.
  EXPECT_EQ(texts, (std::vector<std::string>{"ab\nc", "d?ef", "gh\ni", "j\n"}));
}

TEST(EncodingSink, WritesUtf8) {
  auto page = load("866");
  ASSERT_NE(page, nullptr);
  std::string written;
  // Keeps a reference to the caller's string, because the sink itself is handed over to the
  // EncodingSink. The string must therefore outlive both.
  struct StringSink : ByteSink {
    explicit StringSink(std::string& s) : s_(s) {}
    bool write(const char* data, size_t n) override {
      s_.append(data, n);
      return true;
    }
    std::string& s_;
  };
  EncodingSink sink(*page, std::make_unique<StringSink>(written));
  ASSERT_TRUE(sink.write("plain ", 6));
  // Seven bytes of code page 866 become thirteen in UTF-8: two for each of the six letters and one
  // for the exclamation mark.
  ASSERT_TRUE(sink.write("\x8F\xE0\xA8\xA2\xA5\xE2!", 7));
  EXPECT_EQ(written, "plain Привет!");
}

// The whole program under --codepage, in memory.
TEST(CodePageRun, ConsoleAndNamesSpeakUtf8) {
  // The typed name arrives in UTF-8, as do the document and the file names on the command line.
  MemoryPlatform os("Jörg\n");
  os.terminalInput = true;
  os.files["Müller.txt"] = "#input NAME,,Wer ist da?\n#announce Grüß Gott\nNAME: ─\n";
  ASSERT_EQ(runProgram(os, {"--quiet", "--codepage=437", "Müller.txt", "Ausgabe.txt"}), 0);
  EXPECT_EQ(os.files["Ausgabe.txt"], "Jörg: ─\n");
  // The work file holds code-page bytes, 0x94 for the ö, while the output file above is UTF-8
  // again. The two directive lines have become markers, which leave nothing in the output.
  EXPECT_EQ(os.files["TEMP.FIL"], "[[de ]]\n[[de ]]\nJ\x94rg: \xC4\n");
  EXPECT_EQ(os.consoleText(), "Wer ist da? --> Grüß Gott\n");
  EXPECT_EQ(os.errorText, "");
}

// A typed name keeps 79 characters of the code page, however many bytes
// they take in UTF-8.
TEST(CodePageRun, TypedNamesKeepSeventyNineCharacters) {
  // A hundred letters of two bytes each make 200 bytes. The kept name has 79 letters in 158 bytes;
  // a limit counted in UTF-8 bytes would cut it much shorter and miss the file.
  std::string typed;
  for (int i = 0; i < 100; ++i) typed += "é";
  MemoryPlatform os(typed + "\nout.txt\n");
  std::string kept;
  for (int i = 0; i < 79; ++i) kept += "é";
  os.files[kept] = "text\n";
  ASSERT_EQ(runProgram(os, {"--quiet", "--codepage=850"}), 0);
  EXPECT_EQ(os.files["out.txt"], "text\n");
}

TEST(CodePageRun, TypedNamesReportWhatTheCodePageLacks) {
  MemoryPlatform os("€.txt\nout.txt\n");
  // The euro sign is not in page 437, so the name is looked up with '?' in its place, and the
  // input is stored under that name.
  os.files["?.txt"] = "text\n";
  // The substitution counts as one report, and under --strict the run returns 2.
  ASSERT_EQ(runProgram(os, {"--quiet", "--strict", "--codepage=437"}), 2);
  EXPECT_EQ(os.errorText,
            "vantorell: the name typed: Read as '?': U+20AC (not in code page 437)\n"
            "vantorell: 1 report (1 Macro)\n");
}

}  // namespace
}  // namespace vantorell
