// Files and devices opened by name, with the device names of DOS: "CON" is
// the console, "PRN" the printer, "AUX" the first serial port.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "core/codepage.h"
#include "core/platform.h"

namespace vantorell {

struct Session;

// Write is the work file's mode (pass 1), Append the document's; AppendNew
// appends to a document that the run has just made in a folder of its own,
// which no other name can reach, so nothing held back must reach the files
// before it opens.
enum class OpenMode { Read, Write, Append, AppendNew };

// What was read from or written to a file, kept while it stays small.
struct FileCopy {
  std::string text;
  bool whole = false;  // text holds everything since the file was opened or emptied

  void start() {
    text.clear();
    whole = true;
    decodedKnown_ = false;
  }
  void add(const char* data, size_t n, size_t limit) {
    if (!whole) return;
    if (text.size() + n <= limit) {
      append(data, n);
    } else {
      whole = false;
      std::string().swap(text);
      decodedKnown_ = false;
    }
  }
  void append(const char* data, size_t n) {
    text.append(data, n);
    decodedKnown_ = false;
  }
  // The text as DOS text mode reads the file, decoded once after each change;
  // it lasts until the next change.
  std::string_view decodedText();

 private:
  std::string decoded_;
  bool decodedKnown_ = false;
  bool decodedIsText_ = false;  // decoding leaves text as it is
};

// An open input: owned, or borrowed from the console or a CopyReader (never
// closed). One read through a code page reports to reportsTo what each line
// read held that the code page could not.
class InputFile {
 public:
  InputFile() = default;
  explicit InputFile(std::unique_ptr<TextReader> owned, Session* reportsTo = nullptr)
      : owned_(std::move(owned)), reader_(owned_.get()), reportsTo_(reportsTo) {}
  explicit InputFile(TextReader& borrowed, Session* reportsTo = nullptr)
      : reader_(&borrowed), reportsTo_(reportsTo) {}

  explicit operator bool() const { return reader_ != nullptr; }
  bool readLine(std::string& dest, size_t maxChars, size_t plain = 0) {
    bool read = reader_->readLine(dest, maxChars, plain);
    if (reportsTo_ != nullptr) reportUnreadable(*reportsTo_);
    return read;
  }
  // Takes the next line as TextReader::readPiece does.
  bool readPiece(std::string_view& piece, std::string& spill, size_t maxChars, size_t plain = 0) {
    bool read = reader_->readPiece(piece, spill, maxChars, plain);
    if (reportsTo_ != nullptr) reportUnreadable(*reportsTo_);
    return read;
  }
  TextReader& reader() { return *reader_; }
  void close() {
    owned_.reset();
    reader_ = nullptr;
  }

 private:
  std::unique_ptr<TextReader> owned_;
  TextReader* reader_ = nullptr;
  Session* reportsTo_ = nullptr;
};

// Reads the copies kept in memory, decoded: one reader, made by the first
// open and started over on the text of each later one, which it reads in
// place, so a copy read again and again costs no allocation and no copying.
class CopyReader {
 public:
  // Reads decoded text as if it were the file, until the next open.
  InputFile open(std::string_view text);

 private:
  std::unique_ptr<TextReader> reader_;
};

// An open output: owned, or borrowed from the console (flushed, never closed).
class OutputFile {
 public:
  OutputFile() = default;
  // cuttable is the sink under owned, when it is a file that can be cut back;
  // encoded: a code page's encoding stands between them.
  explicit OutputFile(std::unique_ptr<TextWriter> owned, ByteSink* cuttable = nullptr,
                      bool encoded = false)
      : owned_(std::move(owned)), writer_(owned_.get()), cuttable_(cuttable), encoded_(encoded) {}
  explicit OutputFile(TextWriter& borrowed) : writer_(&borrowed) {}

  explicit operator bool() const { return writer_ != nullptr; }
  // Writes text; false when a write has failed, now or before.
  bool write(std::string_view text) { return writer_->write(text); }
  bool flush() { return writer_->flush(); }
  bool rewind() { return writer_->rewind(); }
  bool sync() { return writer_->sync(); }
  bool failed() const { return writer_->failed(); }
  // Closes an owned output and flushes a borrowed one; false if a write
  // failed, and then a file that can be cut back is.
  bool close();
  // Marks the end of what is written so far as a point that a file which
  // can be cut back returns to.
  void markEnd();
  // A file that can be cut back loses what was written after the last mark
  // that reached it, and whatever is written to it afterwards.
  void cutBack();

 private:
  std::unique_ptr<TextWriter> owned_;
  TextWriter* writer_ = nullptr;
  ByteSink* cuttable_ = nullptr;
  bool encoded_ = false;
};

// The template as the first document run read it, for the runs after it.
struct TemplateCache {
  std::string identity;  // of the template file; empty when it is not an ordinary file
  FileCopy copy;
  bool writtenTo = false;  // the run writes to the template, so it is read afresh each time
};

// Files kept open or in memory from one pass and document run to the next.
struct KeptFiles {
  FileCopy workFileCopy;  // what the last pass 1 wrote to the work file
  TemplateCache templateCache;
  CopyReader copyReader;  // reads the copies of the template and of the work file
  // The outputs come after the copy that the work file's writer fills, so
  // that they are closed (and hand on what they hold) while it still exists.
  OutputFile workFile;        // opened by the first pass 1, emptied by every later one
  OutputFile document;        // the output, opened by the first pass 2
  OutputFile messagePrinter;  // the printer as message device, started by the first message
  bool workFileNew = false;   // the work file was opened by the current pass 1
  std::string failedOpen;     // what the last open that failed was, said for the user
};

// Maps the DOS device spellings ("CON:", "lst:", ...) to the device names;
// any other name is given back as it is.
std::string_view mapDeviceName(std::string_view name);

// With copy given, what is read is also kept there while it stays within
// copyLimit bytes.
InputFile openNamedInput(Session& s, std::string_view name, FileCopy* copy = nullptr,
                         size_t copyLimit = 0);
// With copy given, what is written is kept there while it stays within
// copyLimit bytes, and reaches the file only when the output is synced,
// outgrows the copy, or is closed. The work file (Write) is opened through
// openWorkFile; a regular file opened as the document (Append, AppendNew) is marked to
// be cut back to its size at opening, until markDocumentEnd moves the mark.
OutputFile openNamedOutput(Session& s, std::string_view name, OpenMode mode,
                           FileCopy* copy = nullptr, size_t copyLimit = 0);
// Under --safe, the template reads only the console and files inside its
// own folder: opens name as openNamedInput does if it is one of them, and
// otherwise sets refused and opens nothing.
InputFile openConfinedInput(Session& s, std::string_view name, bool& refused);
// Sends a message to the message device at once. The printer is started by
// the first message and kept to the end of the program, one print job; a
// device that cannot be opened loses the message.
void sendToMessageDevice(Session& s, std::string_view message);
// Reads a text held in memory as if it were a file.
InputFile openTextInput(std::string_view text);
// Reads the kept copy of a template as the template file itself is read; the
// reading ends at the next open of a kept copy.
InputFile openTemplateCopy(Session& s, FileCopy& copy);

// Writes text to the pass's output; a failed write ends the run with a Fatal report.
void writeOutput(Session& s, std::string_view text);
// Writes text to the pass's output, unless its line is deleted in pass 3; a
// failed write ends the run with a Fatal report.
void writeLine(Session& s, std::string_view text);
// The Fatal report for output of the current pass that could not be written.
[[noreturn]] void reportWriteFailure(Session& s);

// At the end of a document run: the document's end is marked as a point that
// a run ended in the middle of the next one (by a Fatal report or a signal)
// cuts it back to, once it has reached the file.
void markDocumentEnd(Session& s);
// After a Fatal report: the documents finished are handed on, as far as they
// can be, and the document is cut back to the last whole one in the file.
void cutBackDocument(Session& s);
// Writes the line after the Fatal report with message that names the file
// and says why it failed.
void explainFatal(Session& s, std::string_view message);

}  // namespace vantorell
