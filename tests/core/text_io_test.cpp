// The reader decodes DOS text the same whether its source says how much it
// holds (and so gets a buffer of about that size) or not.
#include "core/text_io.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>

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

TEST(TextReader, DecodesTheSameWhetherTheSourceKnowsItsSize) {
  std::mt19937 random(64);
  const std::string alphabet = "ab\r\n\r\n\x1a";
  for (int round = 0; round < 3000; ++round) {
    std::string raw(random() % (round % 10 == 0 ? 140000 : 200), 'x');
    for (char& c : raw) {
      if (random() % 6 == 0) c = alphabet[random() % (random() % 50 == 0 ? 7 : 6)];
    }
    const std::string expected = dosText(raw);
    ASSERT_EQ(readAll(raw, true), expected) << round;
    ASSERT_EQ(readAll(raw, false), expected) << round;
  }
}

}  // namespace
}  // namespace vantorell
