// --codepage: the program works in a single-byte code page, as it would under
// DOS, while files and the console hold UTF-8. What is read is converted to
// the code page before anything else sees it, what is written back to UTF-8;
// every character of the code page is one byte, one column.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/platform.h"
#include "core/report.h"
#include "core/text_io.h"

namespace vantorell {

// One UTF-8 sequence: its length and code point, or with valid false the
// length of its longest start that could begin a valid sequence (at least
// 1), which reads as one '?'. Length 0: cut off before its end.
struct Utf8Sequence {
  size_t length = 0;
  char32_t code = 0;
  bool valid = false;
};

// What a conversion to the code page could not read: a character the code
// page lacks, or bytes that are not UTF-8. Both read as '?'.
struct Unreadable {
  char32_t code = 0;                     // the character, when the bytes were UTF-8
  std::array<unsigned char, 3> bytes{};  // the bytes that are not UTF-8
  size_t length = 0;                     // how many of them; 0 for a character
};

// What the system's own conversion makes of the code page it knows by name:
// the character of each byte that the page defines, read one byte at a time.
// NotSingleByte when some byte begins a longer sequence or stands for more
// than one character. Linux reads the page with iconv (system_codepage.cpp),
// Windows with MultiByteToWideChar (windows_codepage.cpp).
enum class SystemCodePage { Read, Unknown, NotSingleByte };
SystemCodePage readSystemCodePage(const std::string& name,
                                  std::array<std::optional<char32_t>, 256>& codes);

// The tables of a single-byte code page that keeps ASCII, built once from
// readSystemCodePage, and what the conversions to it could not read since that was last
// reported.
class CodePage {
 public:
  // The code page that the system knows by name (a number alone is also
  // tried as "CP" and the number). Null, with the reason in error (one line), when
  // there is none or it is no single-byte code page that keeps ASCII.
  static std::unique_ptr<CodePage> load(const std::string& name, std::string& error);

  const std::string& name() const { return name_; }
  // The byte of code point c in the code page, or -1.
  int byteOf(char32_t c) const;
  // The byte of the character seq reads, or -1 for bytes that are not UTF-8.
  int byteOf(const Utf8Sequence& seq) const { return seq.valid ? byteOf(seq.code) : -1; }
  // The most bytes that the UTF-8 form of one byte of a code page takes.
  static constexpr size_t kMaxUtf8Length = 4;
  // Writes the UTF-8 form of code-page text to out, which has room for
  // kMaxUtf8Length bytes for each of its bytes; returns its length.
  size_t writeUtf8(std::string_view text, char* out) const;
  // Appends the UTF-8 form of code-page text to out.
  void appendUtf8(std::string_view text, std::string& out) const;
  std::string toUtf8(std::string_view text) const;
  // The code-page form of UTF-8 text; false when some of it could not be read.
  bool fromUtf8(std::string_view text, std::string& out) const;

  // What was read as '?', in order, until reported.
  std::vector<Unreadable> unreadable;

 private:
  explicit CodePage(std::string name) : name_(std::move(name)) {}

  std::string name_;
  std::array<std::array<char, 4>, 256> utf8_{};  // the UTF-8 form of each byte
  std::array<unsigned char, 256> utf8Length_{};
  std::array<int16_t, 0x800> twoByteCharacters_{};         // code point to byte or -1, below U+0800
  std::vector<std::pair<char32_t, unsigned char>> bytes_;  // code point to byte, >= 0x80, sorted
};

// Reads UTF-8 text from a reader of DOS text and hands it on in the code
// page. A line holding anything that reads as '?' is handed on by a read of
// its own, so that what the code page logs belongs to the line just read.
class DecodingSource : public ByteSource {
 public:
  DecodingSource(CodePage& page, std::unique_ptr<TextReader> text);
  // Reads from a reader it does not own, flushing console before each fill
  // of it, so that a prompt is seen before its answer is read.
  DecodingSource(CodePage& page, TextReader& text, TextWriter& console);
  size_t read(char* buffer, size_t n) override;

 private:
  std::string_view more();  // the text's buffered bytes, filled first when there are none
  void noteUnreadable(const Utf8Sequence& seq, const unsigned char* bytes);

  CodePage& page_;
  std::unique_ptr<TextReader> owned_;
  TextReader& text_;
  TextWriter* console_ = nullptr;
  std::array<unsigned char, 4> carried_{};  // a sequence cut off at the end of the text's buffer
  size_t carriedLength_ = 0;
  bool started_ = false;  // the first read, which passes over a byte-order mark
};

// Writes code-page text to the sink below as UTF-8.
class EncodingSink : public ByteSink {
 public:
  EncodingSink(const CodePage& page, std::unique_ptr<ByteSink> inner)
      : page_(page), inner_(std::move(inner)) {}
  bool write(const char* data, size_t n) override;
  bool finish() override { return inner_->finish(); }
  bool rewind() override { return inner_->rewind(); }
  bool sync() override { return inner_->sync(); }

 private:
  const CodePage& page_;
  std::unique_ptr<ByteSink> inner_;
  std::unique_ptr<char[]> converted_;
  size_t room_ = 0;
};

// A reader of UTF-8 bytes as code-page text: read as DOS text, then converted.
std::unique_ptr<TextReader> openDecodingReader(CodePage& page, std::unique_ptr<ByteSource> bytes);

// The platform as the program sees it under --codepage: console text in the
// code page, names of files in the code page. It hands the system UTF-8.
class CodePagePlatform : public Platform {
 public:
  CodePagePlatform(Platform& os, CodePage& page);

  std::unique_ptr<ByteSource> openFileForReading(const std::string& name) override {
    return os_.openFileForReading(page_.toUtf8(name));
  }
  std::unique_ptr<ByteSink> openFileForWriting(const std::string& name, bool append) override {
    return os_.openFileForWriting(page_.toUtf8(name), append);
  }
  std::unique_ptr<ByteSink> openPrinter(bool quiet) override { return os_.openPrinter(quiet); }
  std::unique_ptr<ByteSource> openSerialForReading() override { return os_.openSerialForReading(); }
  std::unique_ptr<ByteSink> openSerialForWriting() override { return os_.openSerialForWriting(); }
  TextWriter& console() override { return console_; }
  TextReader& consoleInput() override { return consoleInput_; }
  void writeError(std::string_view text) override;
  TimeOfDay timeOfDay() override { return os_.timeOfDay(); }
  std::optional<std::string> environment(const std::string& name) override {
    return os_.environment(name);
  }
  bool inputIsTerminal() override { return os_.inputIsTerminal(); }
  std::string fileIdentity(const std::string& name) override {
    return os_.fileIdentity(page_.toUtf8(name));
  }
  std::unique_ptr<ByteSink> openWorkFile(const std::string& name) override {
    return os_.openWorkFile(page_.toUtf8(name));
  }
  std::unique_ptr<ByteSource> openFileInside(const std::string& folder,
                                             const std::string& relative) override {
    return os_.openFileInside(page_.toUtf8(folder), page_.toUtf8(relative));
  }
  // A resolved name that the code page cannot hold names no file it could open.
  std::string resolvedName(const std::string& name) override {
    std::string resolved;
    if (!page_.fromUtf8(os_.resolvedName(page_.toUtf8(name)), resolved)) return "";
    return resolved;
  }
  std::string makeTemporaryFolder(const std::string& folder) override {
    std::string made;
    if (!page_.fromUtf8(os_.makeTemporaryFolder(page_.toUtf8(folder)), made)) return "";
    return made;
  }
  bool nameTaken(const std::string& name) override { return os_.nameTaken(page_.toUtf8(name)); }
  bool moveFile(const std::string& from, const std::string& to, bool replace) override {
    return os_.moveFile(page_.toUtf8(from), page_.toUtf8(to), replace);
  }
  bool removeName(const std::string& name) override { return os_.removeName(page_.toUtf8(name)); }
  void removeOnSignal(const std::string& folder) override {
    os_.removeOnSignal(page_.toUtf8(folder));
  }
  bool isFolderSeparator(char c) override { return os_.isFolderSeparator(c); }
  bool isRooted(std::string_view name) override { return os_.isRooted(name); }
  std::string lastError() override { return os_.lastError(); }

 private:
  Platform& os_;
  CodePage& page_;
  TextWriter console_;
  TextReader consoleInput_;
};

// Describes what was read as '?' and forgets it; empty when nothing was.
std::string takeUnreadable(CodePage& page);

// Shows what the last line read held that page could not (one Macro report
// with the line being processed), if anything.
void reportUnreadable(CodePage& page, Reporter& reporter);

}  // namespace vantorell
