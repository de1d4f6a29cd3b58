// Files and devices opened by name, with the device names of DOS: "CON" is
// the console, "PRN" the printer, "AUX" the first serial port.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "core/codepage.h"
#include "core/platform.h"
#include "core/report.h"

namespace vantorell {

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
// closed). One read through a code page reports to reporter what each line
// read held that the page could not.
class InputFile {
 public:
  InputFile() = default;
  explicit InputFile(std::unique_ptr<TextReader> owned, CodePage* page = nullptr,
                     Reporter* reporter = nullptr)
      : owned_(std::move(owned)), reader_(owned_.get()), page_(page), reporter_(reporter) {}
  explicit InputFile(TextReader& borrowed, CodePage* page = nullptr, Reporter* reporter = nullptr)
      : reader_(&borrowed), page_(page), reporter_(reporter) {}

  explicit operator bool() const { return reader_ != nullptr; }
  bool readLine(std::string& dest, size_t maxChars) {
    bool read = reader_->readLine(dest, maxChars);
    if (page_ != nullptr) reportUnreadable(*page_, *reporter_);
    return read;
  }
  // Takes the next line as TextReader::readPiece does.
  bool readPiece(std::string_view& piece, std::string& spill, size_t maxChars) {
    bool read = reader_->readPiece(piece, spill, maxChars);
    if (page_ != nullptr) reportUnreadable(*page_, *reporter_);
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
  CodePage* page_ = nullptr;  // set, with reporter_, when the reader decodes through it
  Reporter* reporter_ = nullptr;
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
  // cuttable is the sink under owned, when it is a file that can be cut back.
  explicit OutputFile(std::unique_ptr<TextWriter> owned, ByteSink* cuttable = nullptr)
      : owned_(std::move(owned)), writer_(owned_.get()), cuttable_(cuttable) {}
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
  // Ends a document: for a file that can be cut back, what is written so far
  // is handed to its sink, which keeps it whole and returns to this point.
  void markEnd();
  // A file that can be cut back loses what was written after the last mark
  // that reached it, and whatever is written to it afterwards.
  void cutBack();

 private:
  std::unique_ptr<TextWriter> owned_;
  TextWriter* writer_ = nullptr;
  ByteSink* cuttable_ = nullptr;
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
  OutputFile workFile;         // opened by the first pass 1, emptied by every later one
  OutputFile document;         // the output, opened by the first pass 2
  OutputFile messagePrinter;   // the printer as message device, started by the first message
  bool workFileNew = false;    // the work file was opened by the current pass 1
  bool documentsDone = false;  // every document is finished: only the files are closed now
  std::string failedOpen;      // what the last open that failed was, said for the user
};

// Maps the DOS device spellings ("CON:", "lst:", ...) to the device names;
// any other name is given back as it is.
std::string_view mapDeviceName(std::string_view name);

// What opening a file or device by name uses of the run: the system, the
// code page of --codepage (null: none), the work file's name (that file holds
// the code page's bytes, every other one UTF-8), the files kept open from
// pass to pass, which hand on what they hold before any file is opened, and
// the reporter of Fatal ends and of what a code page cannot read.
struct FileAccess {
  Platform& os;
  CodePage* codePage;
  std::string_view workFileName;
  KeptFiles& kept;
  Reporter& reporter;
  // --check: the document and the work file are written nowhere (the work
  // file's copy is kept whole), and messages go only to the console.
  bool writesNothing = false;
  bool quiet = false;  // --quiet: the print spooler's own words stay off standard output
};

// With copy given, what is read is also kept there while it stays within
// copyLimit bytes.
InputFile openNamedInput(const FileAccess& files, std::string_view name, FileCopy* copy = nullptr,
                         size_t copyLimit = 0);
// With copy given, what is written is kept there while it stays within
// copyLimit bytes, and reaches the file only when the output is synced,
// outgrows the copy, or is closed. The work file (Write) is opened through
// openWorkFile; a regular file opened as the document (Append, AppendNew) is
// marked to be cut back to its size at opening, until OutputFile::markEnd
// moves the mark.
OutputFile openNamedOutput(const FileAccess& files, std::string_view name, OpenMode mode,
                           FileCopy* copy = nullptr, size_t copyLimit = 0);
// Under --safe, the template reads only the console and files inside its
// own folder: opens name as openNamedInput does if it is one of them, and
// otherwise sets refused and opens nothing.
InputFile openConfinedInput(const FileAccess& files, std::string_view templateName,
                            std::string_view name, bool& refused);
// Sends a message to the message device named device at once. The printer
// is started by the first message and kept to the end of the program, one
// print job; a device that cannot be opened loses the message.
void sendToMessageDevice(const FileAccess& files, std::string_view device,
                         std::string_view message);
// Reads a text held in memory as if it were a file.
InputFile openTextInput(std::string_view text);

}  // namespace vantorell
