#include "core/text_io.h"

#include <algorithm>

namespace vantorell {

namespace {
constexpr size_t kReadChunk = 1 << 16;
constexpr char kCtrlZ = 0x1a;
}  // namespace

size_t ViewSource::read(char* buffer, size_t n) {
  size_t count = std::min(n, text_.size());
  if (count == 0) return 0;  // an empty view may hold no pointer at all
  std::memcpy(buffer, text_.data(), count);
  text_.remove_prefix(count);
  return count;
}

TextReader::TextReader(std::unique_ptr<ByteSource> source, LineEnds lineEnds)
    : source_(std::move(source)), lineEnds_(lineEnds) {
  // A source that says how much it holds gets a buffer no larger than it
  // needs, so that a short text costs no large allocation each time it is
  // read.
  const std::optional<size_t> left = source_->left();
  capacity_ = left ? std::clamp(*left, size_t{64}, kReadChunk) : kReadChunk;
  buffer_.reset(new char[capacity_]);
  data_ = buffer_.get();
}

size_t decodeDosText(char* data, size_t n, bool& ctrlZ) {
  if (void* z = std::memchr(data, kCtrlZ, n)) {
    n = static_cast<char*>(z) - data;
    ctrlZ = true;
  }
  char* out = static_cast<char*>(std::memchr(data, '\r', n));
  if (out == nullptr) return n;
  const char* in = out;
  const char* stop = data + n;
  while (in < stop) {
    if (*in == '\r' && in + 1 < stop && in[1] == '\n') {
      ++in;
      continue;
    }
    *out++ = *in++;
  }
  return out - data;
}

void TextReader::restart() {
  begin_ = end_ = 0;
  heldCarriageReturn_ = false;
  sourceDone_ = false;
  atEnd_ = false;
}

// Reads the next chunk and decodes it in place: the text ends at a Ctrl-Z,
// and a CR directly before an LF is dropped. A CR that ends a chunk is held
// back until the next byte is known.
bool TextReader::fill() {
  begin_ = end_ = 0;
  if (lineEnds_ == LineEnds::AsRead && !sourceDone_) {
    if (const std::string_view lent = source_->lend(); !lent.empty()) {
      data_ = lent.data();
      end_ = lent.size();
      sourceDone_ = true;  // the source lent all it had
      return true;
    }
  }
  data_ = buffer_.get();
  while (end_ == 0) {
    if (sourceDone_) {
      if (!heldCarriageReturn_) return false;
      heldCarriageReturn_ = false;
      buffer_[0] = '\r';
      end_ = 1;
      return true;
    }
    if (heldCarriageReturn_) {
      buffer_[0] = '\r';
      end_ = 1;
      heldCarriageReturn_ = false;
    }
    size_t n = source_->read(buffer_.get() + end_, capacity_ - end_);
    if (n == 0) {
      sourceDone_ = true;  // a CR held back is what the buffer holds, and stays as it is
      continue;
    }
    end_ += n;
    if (lineEnds_ == LineEnds::AsRead) continue;
    end_ = decodeDosText(buffer_.get(), end_, sourceDone_);
    if (end_ > 0 && buffer_[end_ - 1] == '\r' && !sourceDone_) {
      --end_;
      heldCarriageReturn_ = true;
    }
  }
  return true;
}

bool TextReader::readPieceSlowly(std::string_view& piece, std::string& spill, size_t maxChars) {
  if (begin_ == end_ && !fill()) {
    atEnd_ = true;
    return false;
  }
  const char* start = data_ + begin_;
  size_t limit = std::min(end_ - begin_, maxChars);
  if (const void* nl = std::memchr(start, '\n', limit))
    limit = static_cast<const char*>(nl) - start + 1;
  if (limit == maxChars || start[limit - 1] == '\n') {  // the piece lies in the buffer
    piece = {start, limit};
    begin_ += limit;
    return true;
  }
  // The piece goes on past the buffer: it is gathered in spill.
  spill.assign(start, limit);
  begin_ += limit;
  size_t taken = limit;
  for (;;) {
    if (!fill()) {
      atEnd_ = true;
      break;
    }
    start = data_ + begin_;
    limit = std::min(end_ - begin_, maxChars - taken);
    if (const void* nl = std::memchr(start, '\n', limit)) {
      size_t n = static_cast<const char*>(nl) - start + 1;
      spill.append(start, n);
      begin_ += n;
      break;
    }
    spill.append(start, limit);
    begin_ += limit;
    taken += limit;
    if (taken == maxChars) break;
  }
  piece = spill;
  return true;
}

std::string_view TextReader::peek() {
  if (begin_ == end_ && !fill()) {
    atEnd_ = true;
    return {};
  }
  return buffered();
}

TextWriter::TextWriter(std::unique_ptr<ByteSink> sink)
    : sink_(std::move(sink)), buffer_(new char[kCapacity]) {}

TextWriter::~TextWriter() {
  close();
}

void TextWriter::writeSlowly(std::string_view text) {
  flush();
  if (text.size() >= kDirectWrite) {
    if (!failed_ && !closed_ && !sink_->write(text.data(), text.size())) failed_ = true;
    return;
  }
  std::memcpy(buffer_.get(), text.data(), text.size());
  used_ = text.size();
}

void TextWriter::repeat(char c, size_t count) {
  while (count > 0) {
    if (used_ == kCapacity) flush();
    size_t n = std::min(count, kCapacity - used_);
    std::memset(buffer_.get() + used_, c, n);
    used_ += n;
    count -= n;
  }
}

bool TextWriter::flush() {
  if (used_ > 0) {
    if (!failed_ && !closed_ && !sink_->write(buffer_.get(), used_)) failed_ = true;
    used_ = 0;
  }
  return !failed_;
}

bool TextWriter::sync() {
  if (!flush()) return false;
  if (!closed_ && !sink_->sync()) failed_ = true;
  return !failed_;
}

bool TextWriter::rewind() {
  if (closed_ || !flush()) return false;
  return sink_->rewind();
}

bool TextWriter::close() {
  if (closed_) return !failed_;
  flush();
  if (!sink_->finish()) failed_ = true;
  closed_ = true;
  return !failed_;
}

}  // namespace vantorell
