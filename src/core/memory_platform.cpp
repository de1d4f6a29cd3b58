/*
 * Serves every platform request from strings in memory: named files are entries of one map, and
 * each device has a string of its own. Readers work on a private copy of the text, while writers
 * append straight to the stored string, so what is written shows in the map at once. File writers
 * also share one byte budget and one last-error text with the platform, which is how a full disk
 * is simulated and reported.
 */
#include "core/memory_platform.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace vantorell {

namespace {

class StringSource : public ByteSource {
 public:
  explicit StringSource(std::string text) : text_(std::move(text)) {}
  size_t read(char* buffer, size_t n) override {
    // position_ never passes the size, so the subtraction cannot wrap; at the end count is 0.
    size_t count = std::min(n, text_.size() - position_);
    std::memcpy(buffer, text_.data() + position_, count);
    position_ += count;
    return count;
  }
  std::optional<size_t> left() const override { return text_.size() - position_; }

 private:
  std::string text_;
  size_t position_ = 0;
};

// A file when error is given: the full disk is noted there.
class StringSink : public ByteSink {
 public:
  StringSink(std::string& target, long long* space, std::string* error = nullptr)
      : target_(target), space_(space), error_(error) {}
  // With 3 bytes of space left, a write of 5 stores the first 3, leaves 0 and returns false. A
  // negative space skips the limit, and devices have none.
  bool write(const char* data, size_t n) override {
    // Once cut back, the sink drops further text yet reports success, so a late flush cannot
    // lengthen the target again.
    if (cutBack_) return true;
    size_t count = n;
    if (space_ != nullptr && *space_ >= 0) {
      count = std::min(n, static_cast<size_t>(*space_));
      *space_ -= static_cast<long long>(count);
      if (count < n && error_ != nullptr) *error_ = "No space left on device";
    }
    target_.append(data, count);
    return count == n;
  }
  bool rewind() override {
    if (error_ != nullptr) target_.clear();
    return error_ != nullptr;
  }
  bool markEnd() override {
    if (error_ == nullptr) return false;
    mark_ = target_.size();
    return true;
  }
  void cutBack() override {
    if (mark_ == std::string::npos) return;
    // Only ever shortens: after a rewind the target may be smaller than the mark, and resize would
    // pad it with NULs.
    if (target_.size() > mark_) target_.resize(mark_);
    cutBack_ = true;
  }

 private:
  std::string& target_;
  long long* space_;
  std::string* error_;
  size_t mark_ = std::string::npos;  // the size at the last mark
  bool cutBack_ = false;
};

}  // namespace

// console_ keeps a reference to consoleOut_, which must stay declared before it.
MemoryPlatform::MemoryPlatform(std::string standardInput)
    : console_(std::make_unique<StringSink>(consoleOut_, nullptr)),
      consoleInput_(std::make_unique<StringSource>(std::move(standardInput))) {}

std::string MemoryPlatform::consoleText() const {
  const_cast<TextWriter&>(console_).flush();
  return consoleOut_;
}

std::unique_ptr<ByteSource> MemoryPlatform::openFileForReading(const std::string& name) {
  auto found = files.find(name.starts_with('/') ? name.substr(1) : name);  // as resolvedName gives
  if (found == files.end()) {
    lastError_ = "No such file or directory";
    return nullptr;
  }
  return std::make_unique<StringSource>(found->second);
}

std::unique_ptr<ByteSink> MemoryPlatform::openFileForWriting(const std::string& name, bool append) {
  if (unwritable.count(name) != 0) {
    lastError_ = "Permission denied";
    return nullptr;
  }
  // The entry exists from the opening on, even if nothing is written. The sink's reference
  // survives other insertions into the map, but not the erasing of this name.
  std::string& file = files[name];
  if (!append) file.clear();
  return std::make_unique<StringSink>(file, &diskSpace, &lastError_);
}

std::unique_ptr<ByteSink> MemoryPlatform::openWorkFile(const std::string& name) {
  return openFileForWriting(name, false);
}

std::unique_ptr<ByteSource> MemoryPlatform::openFileInside(const std::string& folder,
                                                           const std::string& relative) {
  std::string resolved = resolvedName(folder + "/" + relative);
  // The closing slash keeps "/tpl2/x" from counting as inside "/tpl". The folder must be in the
  // form resolvedName gives; a file that does not exist resolves to "" and is refused here too.
  std::string base = folder.ends_with('/') ? folder : folder + "/";
  if (!resolved.starts_with(base)) {
    lastError_ = "Invalid cross-device link";
    return nullptr;
  }
  return openFileForReading(resolved);
}

// "/a/./b/../c.txt" becomes "/a/c.txt"; a ".." at the root stays there. The result is empty when
// neither a file nor a folder has that name.
std::string MemoryPlatform::resolvedName(const std::string& name) {
  std::vector<std::string> parts;
  for (size_t start = 0; start <= name.size();) {
    size_t end = std::min(name.find('/', start), name.size());
    std::string part = name.substr(start, end - start);
    start = end + 1;
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
  }
  std::string resolved;
  for (const std::string& part : parts) resolved.append(part).push_back('/');
  if (!resolved.empty()) resolved.pop_back();
  auto below = files.lower_bound(resolved + "/");
  bool exists = resolved.empty() || files.count(resolved) != 0 ||
                (below != files.end() && below->first.starts_with(resolved + "/"));
  return exists ? "/" + resolved : "";
}

std::unique_ptr<ByteSink> MemoryPlatform::openPrinter(bool /*quiet*/) {
  return std::make_unique<StringSink>(printed, nullptr);
}

std::string MemoryPlatform::makeTemporaryFolder(const std::string& folder) {
  std::string made = folder.empty() || folder.ends_with('/') ? folder : folder + "/";
  return made.append(".vantorell-").append(std::to_string(++temporaryFolders_));
}

bool MemoryPlatform::nameTaken(const std::string& name) {
  // The first key not below "out/" starts with it if any key does, so one lookup settles whether
  // the folder exists; "out.txt" does not count.
  auto below = files.lower_bound(name + "/");
  return files.count(name) != 0 || (below != files.end() && below->first.starts_with(name + "/"));
}

bool MemoryPlatform::moveFile(const std::string& from, const std::string& to, bool replace) {
  auto found = files.find(from);
  if (found == files.end() || (!replace && nameTaken(to))) {
    lastError_ = found == files.end() ? "No such file or directory" : "File exists";
    return false;
  }
  // Taking the text out and erasing before storing lets a file be moved onto its own name without
  // being lost.
  std::string text = std::move(found->second);
  files.erase(found);
  files[to] = std::move(text);
  return true;
}

bool MemoryPlatform::removeName(const std::string& name) {
  files.erase(name);
  return true;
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
