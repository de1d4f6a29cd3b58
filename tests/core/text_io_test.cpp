// The reader decodes DOS text the same whether its source says how much it
// holds (and so gets a buffer of about that size) or not, and the same when
// it is started over on a text after reading some of another.
#include "core/text_io.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/limits.h"

namespace vantorell {
namespace {

class StringSource : public ByteSource {
 public:
  StringSource(std::string text, bool sized) : text_(std::move(text)), sized_(sized) {}
  size_t read(char* buffer, size_t n) override {
    size_t count = std::min(n, text_.size() - at_);
    text_.copy(buffer, count, at_);
    at_ += count;
    return count;
  }
  std::optional<size_t> left() const override {
    if (!sized_) return std::nullopt;
    return text_.size() - at_;
  }

 private:
  std::string text_;
  bool sized_;
  size_t at_ = 0;
};

std::string readAll(const std::string& raw, bool sized) {
  TextReader reader(std::make_unique<StringSource>(raw, sized));
  std::string text, piece;
  while (reader.readLine(piece, kMaxLineRead)) text += piece;
  return text;
}

// DOS text mode: the text ends at a Ctrl-Z, and a CR directly before an LF is dropped.
std::string dosText(const std::string& raw) {
  const std::string text = raw.substr(0, raw.find('\x1a'));
  std::string decoded;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    decoded.push_back(text[i]);
  }
  return decoded;
}

std::string randomDosText(std::mt19937& random, size_t size) {
  const std::string alphabet = "ab\r\n\r\n\x1a";
  std::string raw(size, 'x');
  for (char& c : raw) {
    if (random() % 6 == 0) c = alphabet[random() % (random() % 50 == 0 ? 7 : 6)];
  }
  return raw;
}

TEST(TextReader, DecodesTheSameWhetherTheSourceKnowsItsSize) {
  std::mt19937 random(64);
  for (int round = 0; round < 3000; ++round) {
    const std::string raw = randomDosText(random, random() % (round % 10 == 0 ? 140000 : 200));
    const std::string expected = dosText(raw);
    ASSERT_EQ(readAll(raw, true), expected) << round;
    ASSERT_EQ(readAll(raw, false), expected) << round;
  }
}

// The pieces as readPiece hands them out, whether they lie in the buffer or
// cross its end and are gathered in the spill string, and as readLine copies
// them: each ends after a line end or after maxChars characters.
TEST(TextReader, PiecesEndAfterALineEndOrTheLimit) {
  std::mt19937 random(599);
  for (int round = 0; round < 400; ++round) {
    const std::string raw = randomDosText(random, random() % (round % 20 == 0 ? 140000 : 2000));
    const std::string decoded = dosText(raw);
    for (size_t maxChars : {size_t{1}, size_t{7}, kMaxLineRead, size_t{1} << 17}) {
      std::vector<std::string> expected;
      for (size_t at = 0; at < decoded.size();) {
        const size_t lineEnd = std::min(decoded.find('\n', at), decoded.size() - 1) + 1;
        const size_t end = std::min(lineEnd, at + maxChars);
        expected.push_back(decoded.substr(at, end - at));
        at = end;
      }
      TextReader viewed(std::make_unique<StringSource>(raw, round % 2 == 0));
      TextReader copied(std::make_unique<StringSource>(raw, round % 2 == 0));
      // The decoded text, lent by its source, is read where it lies.
      TextReader lent(std::make_unique<ViewSource>(decoded), TextReader::LineEnds::AsRead);
      std::string spill, line, lentSpill;
      std::string_view piece, lentPiece;
      for (size_t i = 0; i <= expected.size(); ++i) {
        const bool more = i < expected.size();
        ASSERT_EQ(viewed.readPiece(piece, spill, maxChars), more) << round << " piece " << i;
        ASSERT_EQ(copied.readLine(line, maxChars), more) << round << " piece " << i;
        ASSERT_EQ(lent.readPiece(lentPiece, lentSpill, maxChars), more) << round << " piece " << i;
        if (!more) break;
        ASSERT_EQ(piece, expected[i]) << round << " piece " << i << " of at most " << maxChars;
        ASSERT_EQ(line, expected[i]) << round << " piece " << i << " of at most " << maxChars;
        ASSERT_EQ(lentPiece, expected[i]) << round << " piece " << i << " of at most " << maxChars;
        if (lentPiece.ends_with('\n') || lentPiece.size() == maxChars) {
          ASSERT_GE(lentPiece.data(), decoded.data()) << round << " piece " << i;
          ASSERT_LE(lentPiece.data() + lentPiece.size(), decoded.data() + decoded.size());
        }
      }
    }
  }
}

// Whatever the reading of the text before left behind (a line half read, a
// CR held back at the end of a chunk, a Ctrl-Z met, the end met), a reader
// started over reads the next text as a new one would.
TEST(TextReader, StartedOverReadsTheNextTextAsANewReader) {
  struct Case {
    std::string before;
    size_t piecesRead;  // of before, in pieces of at most 3 characters
    std::string next;
  };
  const std::string chunk(1 << 16, 'c');
  const std::vector<Case> cases = {
      {"", 1, "one\ntwo\n"},
      {"one\ntwo\n", 1, "three\n"},
      {"ab\r", 1, "\nnext"},
      {"ab\r", 2, "\nnext"},
      {"abc\r", 1, "next\n"},
      {chunk.substr(1) + "\r\nz", 1, "next\r\n"},
      {chunk.substr(1) + "\r\nz", 21845, "next\r\n"},
      {"stop\x1a after", 1, "the next\n"},
      {"stop\x1a after", 3, "the next\n"},
      {"a long line of text", 2, "short\r\n\x1a"},
  };
  auto source = std::make_unique<ViewSource>();
  ViewSource* view = source.get();
  TextReader reader(std::move(source));
  for (const Case& c : cases) {
    view->reset(c.before);
    reader.restart();
    std::string piece;
    for (size_t i = 0; i < c.piecesRead && reader.readLine(piece, 3); ++i) {
    }
    view->reset(c.next);
    reader.restart();
    EXPECT_FALSE(reader.atEnd());
    std::string text;
    while (reader.readLine(piece, kMaxLineRead)) text += piece;
    EXPECT_EQ(text, dosText(c.next)) << c.before.size() << " " << c.piecesRead;
    EXPECT_TRUE(reader.atEnd());
  }
  std::mt19937 random(65);
  for (int round = 0; round < 1000; ++round) {
    const std::string before = randomDosText(random, random() % (round % 10 == 0 ? 140000 : 200));
    const std::string next = randomDosText(random, random() % (round % 10 == 5 ? 140000 : 200));
    view->reset(before);
    reader.restart();
    std::string piece;
    for (size_t n = random() % 5000; n > 0 && reader.readLine(piece, 1 + random() % 100); --n) {
    }
    view->reset(next);
    reader.restart();
    std::string text;
    while (reader.readLine(piece, kMaxLineRead)) text += piece;
    ASSERT_EQ(text, dosText(next)) << round;
  }
  // Started over on a decoded text held in memory, a reader reads it where it
  // lies, to its end, whatever it read before.
  TextReader inPlace(std::make_unique<ViewSource>(), TextReader::LineEnds::AsRead);
  for (int round = 0; round < 1000; ++round) {
    const std::string before = dosText(randomDosText(random, random() % 300));
    const std::string next = dosText(randomDosText(random, random() % 300));
    inPlace.restartOn(before);
    std::string_view piece;
    std::string spill;
    for (size_t n = random() % 20; n > 0 && inPlace.readPiece(piece, spill, 1 + random() % 100);
         --n) {
    }
    inPlace.restartOn(next);
    std::string text;
    while (inPlace.readPiece(piece, spill, kMaxLineRead)) {
      if (piece.ends_with('\n')) {
        ASSERT_TRUE(piece.data() >= next.data() &&
                    piece.data() + piece.size() <= next.data() + next.size())
            << round;
      }
      text += piece;
    }
    ASSERT_EQ(text, next) << round;
    ASSERT_TRUE(inPlace.atEnd()) << round;
  }
}

// Decoding a whole text at once, as the kept copies are, reads it as the
// reader decodes it chunk by chunk.
TEST(DecodeDosText, DecodesAWholeTextAsTheReaderDoes) {
  std::mt19937 random(66);
  for (int round = 0; round < 2000; ++round) {
    const std::string raw = randomDosText(random, random() % (round % 10 == 0 ? 140000 : 200));
    std::string text = raw;
    bool ctrlZ = false;
    text.resize(decodeDosText(text.data(), text.size(), ctrlZ));
    ASSERT_EQ(text, readAll(raw, true)) << round;
    ASSERT_EQ(ctrlZ, raw.find('\x1a') != std::string::npos) << round;
  }
}

}  // namespace
}  // namespace vantorell
