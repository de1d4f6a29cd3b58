#include "core/memory_platform.h"

#include <algorithm>
#include <cstring>

namespace vantorell {

namespace {

class StringSource : public ByteSource {
 public:
  explicit StringSource(std::string text) : text_(std::move(text)) {}
  size_t read(char* buffer, size_t n) override {
    size_t count = std::min(n, text_.size() - position_);
    std::memcpy(buffer, text_.data() + position_, count);
    position_ += count;
    return count;
  }

 private:
  std::string text_;
  size_t position_ = 0;
};

class StringSink : public ByteSink {
 public:
  StringSink(std::string& target, long long* space, bool isFile = false)
      : target_(target), space_(space), isFile_(isFile) {}
  bool write(const char* data, size_t n) override {
    if (space_ != nullptr && *space_ >= 0) {
      size_t room = static_cast<size_t>(*space_);
      size_t count = std::min(n, room);
      target_.append(data, count);
      *space_ -= static_cast<long long>(count);
      return count == n;
    }
    target_.append(data, n);
    return true;
  }
  bool rewind() override {
    if (isFile_) target_.clear();
    return isFile_;
  }

 private:
  std::string& target_;
  long long* space_;
  bool isFile_;
};

}  // namespace

MemoryPlatform::MemoryPlatform(std::string standardInput)
    : console_(std::make_unique<StringSink>(consoleOut_, nullptr)),
      consoleInput_(std::make_unique<StringSource>(std::move(standardInput))) {}

std::string MemoryPlatform::consoleText() const {
  const_cast<TextWriter&>(console_).flush();
  return consoleOut_;
}

std::unique_ptr<ByteSource> MemoryPlatform::openFileForReading(const std::string& name) {
  auto found = files.find(name);
  if (found == files.end()) return nullptr;
  return std::make_unique<StringSource>(found->second);
}

std::unique_ptr<ByteSink> MemoryPlatform::openFileForWriting(const std::string& name, bool append) {
  if (unwritable.count(name) != 0) return nullptr;
  std::string& file = files[name];
  if (!append) file.clear();
  return std::make_unique<StringSink>(file, &diskSpace, true);
}

std::unique_ptr<ByteSink> MemoryPlatform::openPrinter() {
  return std::make_unique<StringSink>(printed, nullptr);
}

std::unique_ptr<ByteSource> MemoryPlatform::openSerialForReading() {
  return std::make_unique<StringSource>(serialIn);
}

std::unique_ptr<ByteSink> MemoryPlatform::openSerialForWriting() {
  return std::make_unique<StringSink>(serialOut, nullptr);
}

void MemoryPlatform::writeError(std::string_view text) {
  console_.flush();
  errorText.append(text);
}

}  // namespace vantorell
