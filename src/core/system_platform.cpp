#include "core/platform.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>

extern char** environ;

namespace vantorell {

namespace {

class FdSource : public ByteSource {
 public:
  // At most limit bytes are read, if one is given.
  explicit FdSource(int fd, bool owned, std::optional<size_t> limit = std::nullopt)
      : fd_(fd), owned_(owned), left_(limit) {}
  ~FdSource() override {
    if (owned_) ::close(fd_);
  }
  size_t read(char* buffer, size_t n) override {
    if (left_) n = std::min(n, *left_);
    if (n == 0) return 0;
    for (;;) {
      ssize_t got = ::read(fd_, buffer, n);
      if (got >= 0) {
        if (left_) *left_ -= static_cast<size_t>(got);
        return static_cast<size_t>(got);
      }
      if (errno != EINTR) return 0;  // a read error ends the input
    }
  }

 private:
  int fd_;
  bool owned_;
  std::optional<size_t> left_;
};

class FdSink : public ByteSink {
 public:
  FdSink(int fd, bool owned) : fd_(fd), owned_(owned) {}
  ~FdSink() override { finish(); }
  bool write(const char* data, size_t n) override {
    while (n > 0) {
      ssize_t done = offset_ < 0 ? ::write(fd_, data, n) : ::pwrite(fd_, data, n, offset_);
      if (done < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      data += done;
      n -= static_cast<size_t>(done);
      if (offset_ >= 0) offset_ += done;
    }
    return true;
  }
  // Writes from the start again with pwrite, which spares moving the file offset.
  bool rewind() override {
    if (!owned_ || fd_ < 0 || ftruncate(fd_, 0) != 0) return false;
    offset_ = 0;
    return true;
  }
  bool finish() override {
    if (!owned_ || fd_ < 0) return true;
    int result = ::close(fd_);
    fd_ = -1;
    return result == 0;
  }

 private:
  int fd_;
  bool owned_;
  off_t offset_ = -1;  // where the next pwrite goes; -1 while plain writes serve
};

// Standard input; console output is flushed before every read, so a prompt
// is on the screen before the program waits for its answer.
class ConsoleSource : public FdSource {
 public:
  explicit ConsoleSource(TextWriter& console) : FdSource(0, false), console_(console) {}
  size_t read(char* buffer, size_t n) override {
    console_.flush();
    return FdSource::read(buffer, n);
  }

 private:
  TextWriter& console_;
};

// The print spooler: "lp" started without a shell, reading from a pipe.
class SpoolerSink : public ByteSink {
 public:
  SpoolerSink(int fd, pid_t pid) : pipe_(fd, true), pid_(pid) {}
  ~SpoolerSink() override { finish(); }
  bool write(const char* data, size_t n) override { return pipe_.write(data, n); }
  bool finish() override {
    if (pid_ < 0) return true;
    bool ok = pipe_.finish();
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    return ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

 private:
  FdSink pipe_;
  pid_t pid_;
};

// A name with a NUL byte in it (typed at a prompt, or from a template) names
// no file; passed on, the system would open the file named by its start.
bool isPathName(const std::string& name) {
  return name.find('\0') == std::string::npos;
}

class SystemPlatform : public Platform {
 public:
  SystemPlatform()
      : console_(std::make_unique<FdSink>(1, false)),
        consoleInput_(std::make_unique<ConsoleSource>(console_)) {
    // A spooler or a reader of standard output that goes away must show up
    // as a failed write, not kill the program.
    std::signal(SIGPIPE, SIG_IGN);
  }

  std::unique_ptr<ByteSource> openFileForReading(const std::string& name) override {
    if (!isPathName(name)) return nullptr;
    int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    // A file is read as it was when it was opened. The work file, or the
    // document, can be the file being read (an output named TEMP.FIL, an
    // #include of TEMP.FIL); reading on into what is written meanwhile would
    // copy it again and again until the disk is full.
    struct stat status {};
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
      return std::make_unique<FdSource>(fd, true, static_cast<size_t>(status.st_size));
    }
    // A folder opens, but holds no text: it cannot be opened as a file.
    if (::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode)) {
      ::close(fd);
      return nullptr;
    }
    return std::make_unique<FdSource>(fd, true);
  }

  std::unique_ptr<ByteSink> openFileForWriting(const std::string& name, bool append) override {
    if (!isPathName(name)) return nullptr;
    int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (append ? O_APPEND : O_TRUNC);
    int fd = ::open(name.c_str(), flags, 0666);
    if (fd < 0) return nullptr;
    return std::make_unique<FdSink>(fd, true);
  }

  std::unique_ptr<ByteSink> openPrinter() override {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return nullptr;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
    char arg0[] = "lp";
    char* argv[] = {arg0, nullptr};
    pid_t pid = -1;
    int error = posix_spawnp(&pid, "lp", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[0]);
    if (error != 0) {
      ::close(fds[1]);
      return nullptr;
    }
    return std::make_unique<SpoolerSink>(fds[1], pid);
  }

  std::unique_ptr<ByteSource> openSerialForReading() override {
    int fd = ::open(kSerialPort, O_RDONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    return std::make_unique<FdSource>(fd, true);
  }

  std::unique_ptr<ByteSink> openSerialForWriting() override {
    int fd = ::open(kSerialPort, O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    return std::make_unique<FdSink>(fd, true);
  }

  TextWriter& console() override { return console_; }
  TextReader& consoleInput() override { return consoleInput_; }

  void writeError(std::string_view text) override {
    console_.flush();
    FdSink(2, false).write(text.data(), text.size());
  }

  std::string fileIdentity(const std::string& name) override {
    struct stat status {};
    if (!isPathName(name) || ::stat(name.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
      return "";
    }
    return std::to_string(status.st_dev) + ":" + std::to_string(status.st_ino);
  }

  std::optional<std::string> environment(const std::string& name) override {
    const char* value = std::getenv(name.c_str());
    if (value == nullptr) return std::nullopt;
    return std::string(value);
  }

  bool inputIsTerminal() override { return ::isatty(0) == 1; }

  TimeOfDay timeOfDay() override {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::tm local{};
    localtime_r(&now.tv_sec, &local);
    return {local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(now.tv_nsec / 10000000)};
  }

 private:
  static constexpr const char* kSerialPort = "/dev/ttyS0";
  TextWriter console_;
  TextReader consoleInput_;
};

}  // namespace

std::unique_ptr<Platform> makeSystemPlatform() {
  return std::make_unique<SystemPlatform>();
}

}  // namespace vantorell
