// Raw byte streams and the buffered text reader and writer over them.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/scan.h"

namespace vantorell {

// Where raw bytes come from: a file descriptor, a pipe or a string.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Reads up to n bytes; returns the count, 0 at the end (or on an error).
  virtual size_t read(char* buffer, size_t n) = 0;
  // How many bytes the source still gives, when that is known in advance.
  virtual std::optional<size_t> left() const { return std::nullopt; }
  // Hands out the rest of the bytes where they lie, to be read in place while
  // the source lasts, when it holds them in memory; empty when it does not.
  virtual std::string_view lend() { return {}; }
};

// Reads a text held in memory, which must outlive the reading.
class ViewSource : public ByteSource {
 public:
  explicit ViewSource(std::string_view text = {}) : text_(text) {}
  size_t read(char* buffer, size_t n) override;
  std::string_view lend() override { return std::exchange(text_, {}); }
  // Starts the reading over on text.
  void reset(std::string_view text) { text_ = text; }

 private:
  std::string_view text_;
};

// Where raw bytes go.
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  // Writes all n bytes; false when they could not all be written.
  virtual bool write(const char* data, size_t n) = 0;
  // Finishes the sink (closes the file, waits for the spooler); false on an error.
  virtual bool finish() { return true; }
  // Empties the file to be written anew, as reopening it to write would;
  // false when the sink cannot (a device).
  virtual bool rewind() { return false; }
  // Hands on whatever the sink still holds back; false on an error.
  virtual bool sync() { return true; }
  // Says that what the sink was given so far makes whole documents, which a
  // regular file keeps whatever ends the program: the point that cutBack or
  // an ending signal cuts it back to, and the end of a piece that no other
  // run interleaves. The first call makes the sink a document; false when it
  // cannot be cut back (a device, a pipe).
  virtual bool markEnd() { return false; }
  // Removes what was given after the last mark, as far as nothing another
  // program wrote follows it; whatever is written afterwards is dropped.
  virtual void cutBack() {}
};

// Decodes n bytes as DOS text mode reads them, in place: the text ends at a
// Ctrl-Z (ctrlZ is then set) and a CR directly before an LF is dropped; gives the new length.
size_t decodeDosText(char* data, size_t n, bool& ctrlZ);

// Reads text the way DOS text mode does, since templates and answer files
// often come from DOS and Windows: CR LF reads as LF, and a Ctrl-Z byte ends
// the text.
class TextReader {
 public:
  // How the source's bytes become text: as DOS text mode reads them, or as
  // they are (for a source that hands on text already decoded, which the
  // reader reads in place when the source lends it).
  enum class LineEnds { Dos, AsRead };
  explicit TextReader(std::unique_ptr<ByteSource> source, LineEnds lineEnds = LineEnds::Dos);

  // Takes the next line: at most maxChars characters, stopping after a line
  // end. piece views it in the buffer while it lies there whole, else in
  // spill, which then holds it; the view lasts until the next read. False,
  // with spill untouched, when nothing is left.
  bool readPiece(std::string_view& piece, std::string& spill, size_t maxChars) {
    const std::string_view text = buffered();
    const size_t limit = text.size() < maxChars ? text.size() : maxChars;
    const size_t lineEnd = scan::findNearByte(text, 0, limit, '\n');
    if (lineEnd < limit) {
      piece = {text.data(), lineEnd + 1};
      begin_ += lineEnd + 1;
      return true;
    }
    return readPieceSlowly(piece, spill, maxChars);
  }
  // Replaces dest with the next line, as readPiece takes it. False, with
  // dest untouched, when nothing is left.
  bool readLine(std::string& dest, size_t maxChars) {
    std::string_view piece;
    if (!readPiece(piece, dest, maxChars)) return false;
    if (piece.data() != dest.data()) dest.assign(piece);
    return true;
  }
  // The decoded text that is buffered and not yet read, for callers that can
  // take many lines at once; consume() marks a prefix of it as read.
  std::string_view buffered() const { return {data_ + begin_, end_ - begin_}; }
  void consume(size_t n) { begin_ += n; }
  // The buffered text, read from the source first when none is buffered;
  // empty at the end.
  std::string_view peek();

  // The end-of-file condition: true once a read has met the end of the text.
  bool atEnd() const { return atEnd_; }
  // Forgets what is buffered and reads on as a reader newly made over the
  // source would, keeping the buffer.
  void restart();
  // Forgets what is buffered and reads text, already decoded, where it lies,
  // as a reader over a source that lends it would; text outlives the reading.
  void restartOn(std::string_view text) {
    restart();
    data_ = text.data();
    end_ = text.size();
    sourceDone_ = true;
  }

 private:
  bool fill();  // false when no more text can come
  bool readPieceSlowly(std::string_view& piece, std::string& spill, size_t maxChars);

  std::unique_ptr<ByteSource> source_;
  std::unique_ptr<char[]> buffer_;
  const char* data_ = nullptr;  // the buffered text: buffer_, or the text the source lent
  size_t capacity_ = 0;
  size_t begin_ = 0;                 // next unread byte
  size_t end_ = 0;                   // end of the decoded bytes
  bool heldCarriageReturn_ = false;  // a CR at the end of a chunk awaits its successor
  bool sourceDone_ = false;          // the source is exhausted or a Ctrl-Z was seen
  bool atEnd_ = false;
  LineEnds lineEnds_;
};

// Buffered output; records the first failure so it can be reported.
class TextWriter {
 public:
  explicit TextWriter(std::unique_ptr<ByteSink> sink);
  ~TextWriter();

  // Writes text; false when a write has failed, now or before.
  bool write(std::string_view text) {
    if (text.size() <= kCapacity - used_ && text.size() < kDirectWrite) {
      std::memcpy(buffer_.get() + used_, text.data(), text.size());
      used_ += text.size();
    } else {
      writeSlowly(text);
    }
    return !failed_;
  }
  void put(char c) {
    if (used_ == kCapacity) flush();
    buffer_[used_++] = c;
  }
  // Writes count copies of c.
  void repeat(char c, size_t count);
  // Hands the buffered bytes to the sink; false if a write failed.
  bool flush();
  // Flushes and empties the file to be written anew; false when that cannot be done.
  bool rewind();
  // Flushes, and has the sink hand on what it holds back; false if a write failed.
  bool sync();
  // Flushes and finishes the sink; false if any write failed.
  bool close();
  bool failed() const { return failed_; }
  // The bytes written and not yet handed to the sink.
  size_t pending() const { return used_; }

 private:
  static constexpr size_t kCapacity = 1 << 16;
  // Texts at least this long go to the sink without being copied.
  static constexpr size_t kDirectWrite = 1 << 13;
  void writeSlowly(std::string_view text);

  std::unique_ptr<ByteSink> sink_;
  std::unique_ptr<char[]> buffer_;
  size_t used_ = 0;
  bool failed_ = false;
  bool closed_ = false;
};

}  // namespace vantorell
