/*
 * Converts text between a single-byte code page and UTF-8, in both directions. CodePage::load
 * builds the tables once; DecodingSource uses them to turn UTF-8 input into code-page bytes, and
 * EncodingSink to turn written bytes into UTF-8. CodePagePlatform puts one of each around the
 * console. Input that has no byte becomes '?' and is logged in the page's unreadable list, which
 * takeUnreadable describes and empties. That list has to be taken after a line is read and before
 * the next read, or its entries run into those of a later line.
 */
#include "core/codepage.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/report.h"
#include "core/scan.h"

namespace vantorell {

namespace {

constexpr char32_t kReplacementCharacter = 0xFFFD;
// A line's report names at most this many of what it could not read.
constexpr size_t kNamedUnreadable = 10;

// The UTF-8 sequence at the start of [p, end); cut off (length 0) only when
// more bytes may follow end (final is false).
Utf8Sequence readSequence(const unsigned char* p, const unsigned char* end, bool final) {
  const unsigned char lead = p[0];
  if (lead < 0x80) return {1, lead, true};
  size_t continuations = 0;
  char32_t code = 0;
  unsigned char low = 0x80, high = 0xBF;  // the range of the first continuation byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    continuations = 1;
    code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    continuations = 2;
    code = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;   // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    continuations = 3;
    code = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing beyond U+10FFFF
  } else {
    // A stray continuation byte, or a lead that no valid sequence has (C0, C1, F5 and up), is
    // passed over alone.
    return {1, 0, false};
  }
  for (size_t i = 1; i <= continuations; ++i) {
    if (p + i == end) return final ? Utf8Sequence{i, 0, false} : Utf8Sequence{};
    if (p[i] < low || p[i] > high) return {i, 0, false};
    // Each continuation byte adds its low six bits: C3 A9 starts with 3 and becomes (3 << 6) |
    // 0x29 = 0xE9.
    code = (code << 6) | (p[i] & 0x3F);
    // Only the first continuation byte has a narrowed range; the later ones may be anything from
    // 80 to BF.
    low = 0x80;
    high = 0xBF;
  }
  return {continuations + 1, code, true};
}

// Splits the code point into groups of six bits, highest first. U+20AC takes the three-byte branch
// and gives E2 82 AC.
void appendUtf8Of(char32_t c, std::string& out) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

}  // namespace

std::unique_ptr<CodePage> CodePage::load(const std::string& name, std::string& error) {
  error.clear();
  std::array<std::optional<char32_t>, 256> read{};
  SystemCodePage found = readSystemCodePage(name, read);
  if (found == SystemCodePage::Unknown) {
    error = "unknown code page '" + name + "'";
    return nullptr;
  }
  std::unique_ptr<CodePage> page(new CodePage(name));
  std::array<char32_t, 256> codes{};
  std::array<bool, 256> defined{};
  std::string utf8;
  bool keepsAscii = true;
  for (int byte = 0; byte < 256; ++byte) {
    defined[byte] = read[byte].has_value();
    // An undefined ASCII byte fails here too, since an empty optional never equals a value.
    if (byte < 0x80 && read[byte] != static_cast<char32_t>(byte)) keepsAscii = false;
    if (defined[byte]) codes[byte] = *read[byte];
  }
  if (found == SystemCodePage::NotSingleByte) {
    error = "'" + name + "' is not a single-byte code page";
  } else if (!keepsAscii) {
    error = "code page '" + name + "' does not keep the ASCII characters";
  }
  if (!error.empty()) return nullptr;
  // A byte the code page leaves undefined stands for the code point of its
  // own number, as Windows reads it, so that it still reads back; U+FFFD
  // where that code point is another byte's.
  auto taken = [&](char32_t c) {
    for (int byte = 0; byte < 256; ++byte) {
      if (defined[byte] && codes[byte] == c) return true;
    }
    return false;
  };
  // The bytes below 0x80 are known to be defined by now. taken looks at defined bytes only, which
  // is enough: two filled-in bytes cannot clash, each having its own number.
  for (int byte = 0x80; byte < 256; ++byte) {
    if (!defined[byte]) codes[byte] = taken(byte) ? kReplacementCharacter : byte;
  }
  for (int byte = 0; byte < 256; ++byte) {
    utf8.clear();
    appendUtf8Of(codes[byte], utf8);
    std::memcpy(page->utf8_[byte].data(), utf8.data(), utf8.size());
    page->utf8Length_[byte] = static_cast<unsigned char>(utf8.size());
    // A byte shown as U+FFFD gets no entry for the way back, so U+FFFD in the input counts as
    // unreadable instead of turning into one of these bytes.
    if (byte >= 0x80 && codes[byte] != kReplacementCharacter) {
      page->bytes_.emplace_back(codes[byte], static_cast<unsigned char>(byte));
    }
  }
  // Pairs sort by code point and then by byte, so the lowest byte comes first among equals and is
  // the one kept below. byteOf's binary search also relies on this order.
  std::sort(page->bytes_.begin(), page->bytes_.end());
  // Should two bytes stand for one character, the first is its byte.
  page->bytes_.erase(std::unique(page->bytes_.begin(), page->bytes_.end(),
                                 [](const auto& a, const auto& b) { return a.first == b.first; }),
                     page->bytes_.end());
  // The ASCII places stay at -1 as well; byteOf answers for those before it looks here.
  page->twoByteCharacters_.fill(-1);
  for (const auto& [code, byte] : page->bytes_) {
    if (code < page->twoByteCharacters_.size()) page->twoByteCharacters_[code] = byte;
  }
  return page;
}

int CodePage::byteOf(char32_t c) const {
  if (c < 0x80) return static_cast<int>(c);
  if (c < twoByteCharacters_.size()) return twoByteCharacters_[c];
  // The comparison looks at code points alone, so the '\0' is only a filler.
  auto found = std::lower_bound(bytes_.begin(), bytes_.end(), std::make_pair(c, '\0'),
                                [](const auto& a, const auto& b) { return a.first < b.first; });
  return found != bytes_.end() && found->first == c ? found->second : -1;
}

// Alternates between copying a whole run of ASCII and converting the high bytes after it one by
// one.
size_t CodePage::writeUtf8(std::string_view text, char* out) const {
  char* next = out;
  size_t at = 0;
  while (at < text.size()) {
    size_t high = scan::findHighByte(text, at, text.size());
    std::memcpy(next, text.data() + at, high - at);
    next += high - at;
    for (at = high; at < text.size() && static_cast<unsigned char>(text[at]) >= 0x80; ++at) {
      auto byte = static_cast<unsigned char>(text[at]);
      // Copies all four bytes whatever the real length, and advances by that length only, so the
      // next copy overwrites the spare ones. This is why out needs room for four bytes per input
      // byte even where the text comes out shorter.
      std::memcpy(next, utf8_[byte].data(), utf8_[byte].size());
      next += utf8Length_[byte];
    }
  }
  return static_cast<size_t>(next - out);
}

// Grows out to the worst case, writes in place and trims: 3 bytes of text first get room for 12.
// text must not view out itself, as the resize may move it.
void CodePage::appendUtf8(std::string_view text, std::string& out) const {
  size_t start = out.size();
  out.resize(start + text.size() * kMaxUtf8Length);
  out.resize(start + writeUtf8(text, out.data() + start));
}

std::string CodePage::toUtf8(std::string_view text) const {
  std::string out;
  appendUtf8(text, out);
  return out;
}

// The text is complete, so a sequence cut off at its end is invalid rather than pending, and each
// step moves on by at least one byte. Failures show only in the return value; nothing is added to
// unreadable.
bool CodePage::fromUtf8(std::string_view text, std::string& out) const {
  out.clear();
  bool whole = true;
  auto p = reinterpret_cast<const unsigned char*>(text.data());
  auto end = p + text.size();
  while (p < end) {
    Utf8Sequence seq = readSequence(p, end, true);
    int byte = byteOf(seq);
    whole = whole && byte >= 0;
    out.push_back(byte >= 0 ? static_cast<char>(byte) : '?');
    p += seq.length;
  }
  return whole;
}

// owned_ must stay declared before text_, which is bound to the reader it holds.
DecodingSource::DecodingSource(CodePage& page, std::unique_ptr<TextReader> text)
    : page_(page), owned_(std::move(text)), text_(*owned_) {}

DecodingSource::DecodingSource(CodePage& page, TextReader& text, TextWriter& console)
    : page_(page), text_(text), console_(&console) {}

// An empty view means the end of the input. The console is flushed only when a fill is needed, not
// while buffered bytes remain.
std::string_view DecodingSource::more() {
  std::string_view view = text_.buffered();
  if (!view.empty()) return view;
  if (console_ != nullptr) console_->flush();
  return text_.peek();
}

void DecodingSource::noteUnreadable(const Utf8Sequence& seq, const unsigned char* bytes) {
  Unreadable what;
  if (seq.valid) {
    what.code = seq.code;
  } else {
    what.length = seq.length;
    // An invalid start is at most three bytes long, a four-byte sequence lacking its last, so it
    // fits.
    std::memcpy(what.bytes.data(), bytes, seq.length);
  }
  page_.unreadable.push_back(what);
}

size_t DecodingSource::read(char* buffer, size_t n) {
  if (!started_) {
    started_ = true;
    // A UTF-8 byte-order mark says how the text is written; it is not text.
    if (more().starts_with("\xEF\xBB\xBF")) text_.consume(3);
  }
  size_t out = 0;
  bool failing = false;  // the line being handed on holds something read as '?'
  while (out < n) {
    // A sequence cut off at the end of the last buffer is finished first.
    while (carriedLength_ > 0) {
      std::string_view view = more();
      unsigned char joined[8] = {};
      std::memcpy(joined, carried_.data(), carried_.size());
      size_t taken = std::min(view.size(), carried_.size() - carriedLength_);
      if (taken > 0) std::memcpy(joined + carriedLength_, view.data(), taken);
      // With no more input the carried bytes are final and come back as one invalid sequence.
      // Otherwise a short fill may leave it cut off again: E2 carried and only 82 arriving carries
      // E2 82 into the next round.
      Utf8Sequence seq = readSequence(joined, joined + carriedLength_ + taken, view.empty());
      if (seq.length == 0) {  // still cut off
        std::memcpy(carried_.data(), joined, carried_.size());
        carriedLength_ += taken;
        text_.consume(taken);
        continue;
      }
      // The carried bytes begin a sequence, so it takes all of them.
      text_.consume(seq.length - carriedLength_);
      carriedLength_ = 0;
      int byte = page_.byteOf(seq);
      if (byte < 0) {
        noteUnreadable(seq, joined);
        failing = true;  // nothing comes before it in this read
      }
      buffer[out++] = static_cast<char>(byte < 0 ? '?' : byte);
    }
    if (out == n) break;
    // Once something is converted, only bytes already buffered are used, so a read with output in
    // hand does not wait for more input.
    std::string_view view = out > 0 ? text_.buffered() : more();
    if (view.empty()) break;
    auto bytes = reinterpret_cast<const unsigned char*>(view.data());
    const size_t size = view.size();
    size_t at = 0;
    bool cutOff = false;
    bool lineDone = false;
    while (out < n && at < size && !cutOff && !lineDone) {
      // Every ASCII byte gives one byte of output, so the room left in buffer also limits the run.
      size_t high = scan::findHighByte(view, at, std::min(size, at + (n - out)));
      if (failing) {  // the failing line ends the read
        size_t lineEnd = scan::findByte(view, at, high, '\n');
        lineDone = lineEnd < high;
        if (lineDone) high = lineEnd + 1;
      }
      std::memcpy(buffer + out, view.data() + at, high - at);
      out += high - at;
      at = high;
      for (; !lineDone && at < size && out < n && bytes[at] >= 0x80; ++out) {
        Utf8Sequence seq = readSequence(bytes + at, bytes + size, false);
        if (seq.length == 0) {
          cutOff = true;
          break;
        }
        int byte = page_.byteOf(seq);
        // For "ab", a line end, "cd" and an unreadable character, this read gives back just the
        // first line and consumes its 3 bytes. The next read starts at "cd", finds no line end
        // before the character and sets failing. Returning ahead of noteUnreadable keeps the
        // character from being logged twice.
        if (byte < 0 && !failing) {
          // The complete lines before it go first, so that the failing line
          // comes alone.
          if (size_t lineEnd = view.substr(0, at).rfind('\n'); lineEnd != view.npos) {
            text_.consume(lineEnd + 1);
            // What this read converted holds the same line ends as what it read.
            return std::string_view(buffer, out).rfind('\n') + 1;
          }
          failing = true;
        }
        if (byte < 0) noteUnreadable(seq, bytes + at);
        buffer[out] = static_cast<char>(byte < 0 ? '?' : byte);
        at += seq.length;
      }
    }
    // With output in hand, a cut-off sequence stays unconsumed and is met again at the start of
    // the next read.
    text_.consume(at);
    if (lineDone || out > 0) break;
    // The bytes must leave the reader's buffer, because more() fills it only when it is empty and
    // would otherwise return the same cut-off bytes again.
    if (cutOff) {  // nothing handed on yet: the cut-off sequence is carried
      carriedLength_ = size - at;
      std::memcpy(carried_.data(), bytes + at, carriedLength_);
      text_.consume(carriedLength_);
    }
  }
  return out;
}

bool EncodingSink::write(const char* data, size_t n) {
  std::string_view text(data, n);
  // Pure ASCII is the same in both forms and goes through without a copy.
  if (scan::findHighByte(text, 0, n) == n) return inner_->write(data, n);
  // The buffer only grows and is kept between writes.
  if (room_ < n * CodePage::kMaxUtf8Length) {
    room_ = n * CodePage::kMaxUtf8Length;
    converted_.reset(new char[room_]);
  }
  return inner_->write(converted_.get(), page_.writeUtf8(text, converted_.get()));
}

namespace {

// Writes into a text writer, at once.
class WriterSink : public ByteSink {
 public:
  explicit WriterSink(TextWriter& writer) : writer_(writer) {}
  bool write(const char* data, size_t n) override {
    writer_.write(std::string_view(data, n));
    // Without this flush, text flushed from the code-page console would still sit in the writer
    // below, and a prompt could stay unseen.
    return writer_.flush();
  }

 private:
  TextWriter& writer_;
};

}  // namespace

// The inner reader deals with the bytes as DOS text before conversion, and the outer one takes the
// converted line ends as they are. The page is held by reference and must outlive the reader.
std::unique_ptr<TextReader> openDecodingReader(CodePage& page, std::unique_ptr<ByteSource> bytes) {
  auto dosText = std::make_unique<TextReader>(std::move(bytes));
  return std::make_unique<TextReader>(std::make_unique<DecodingSource>(page, std::move(dosText)),
                                      TextReader::LineEnds::AsRead);
}

// consoleInput_ keeps a pointer to console_, so console_ must stay declared first.
CodePagePlatform::CodePagePlatform(Platform& os, CodePage& page)
    : os_(os),
      page_(page),
      console_(std::make_unique<EncodingSink>(page, std::make_unique<WriterSink>(os.console()))),
      consoleInput_(std::make_unique<DecodingSource>(page, os.consoleInput(), console_),
                    TextReader::LineEnds::AsRead) {}

void CodePagePlatform::writeError(std::string_view text) {
  // Console text written earlier goes out before the error, keeping the two in order.
  console_.flush();
  os_.writeError(page_.toUtf8(text));
}

std::string takeUnreadable(CodePage& page) {
  if (page.unreadable.empty()) return "";
  std::string text = "Read as '?':";
  char number[32];
  size_t named = 0;
  for (const Unreadable& what : page.unreadable) {
    // Ten entries are named and the rest counted: 12 entries end in ", and 2 more".
    if (named++ == kNamedUnreadable) break;
    text.append(named > 1 ? ", " : " ");
    if (what.length == 0) {
      std::snprintf(number, sizeof number, "U+%04X", static_cast<unsigned>(what.code));
      text.append(number).append(" (not in code page ").append(page.name()).append(")");
      continue;
    }
    text.append(what.length > 1 ? "bytes" : "byte");
    for (size_t i = 0; i < what.length; ++i) {
      std::snprintf(number, sizeof number, " 0x%02X", what.bytes[i]);
      text.append(number);
    }
    text.append(" (not UTF-8)");
  }
  if (page.unreadable.size() > kNamedUnreadable) {
    text.append(", and ").append(std::to_string(page.unreadable.size() - kNamedUnreadable));
    text.append(" more");
  }
  page.unreadable.clear();
  return text;
}

void reportUnreadable(CodePage& page, Reporter& reporter) {
  // The check keeps an empty report from being shown; taking the text also clears the log for the
  // next line.
  if (!page.unreadable.empty()) reporter.error(ErrorCategory::Macro, takeUnreadable(page));
}

}  // namespace vantorell
