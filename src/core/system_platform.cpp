#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>

#include "core/messages.h"
#include "core/platform.h"

extern char** environ;

namespace vantorell {

namespace {

// The document file that a signal ending the program cuts back, and the size
// it is cut back to. A signal handler reaches no Session, so this is the one
// piece of state that belongs to the process; -1: no file.
std::atomic<int> guardedFile{-1};
std::atomic<off_t> guardedSize{0};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<off_t>::is_always_lock_free,
              "the signal handler may only use lock-free atomics");

// The temporary folder of an output series, which a signal ending the
// program removes, and whether one is named there. The name is written only
// while no folder is guarded, so the handler never reads it half-written.
char guardedFolder[PATH_MAX];
std::atomic<bool> folderGuarded{false};
static_assert(std::atomic<bool>::is_always_lock_free,
              "the signal handler may only use lock-free atomics");

// Async-signal-safe: the files of the guarded folder, read with the system
// call itself, then the folder.
void removeGuardedFolder() {
  if (!folderGuarded.load()) return;
  int folder = ::open(guardedFolder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return;
  alignas(8) char entries[4096];
  for (ssize_t got; (got = ::getdents64(folder, entries, sizeof entries)) > 0;) {
    for (ssize_t at = 0; at < got;) {
      const auto* entry = reinterpret_cast<const struct dirent64*>(entries + at);
      at += entry->d_reclen;
      const char* name = entry->d_name;
      if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
      ::unlinkat(folder, name, 0);
    }
  }
  ::close(folder);
  ::rmdir(guardedFolder);
}

// Async-signal-safe calls only: the document loses the run it was in the
// middle of, then the signal (its action reset to the default on entry)
// ends the program, so that the exit status still tells it.
extern "C" void cutBackAndEnd(int signal) {
  int fd = guardedFile.load();
  off_t size = guardedSize.load();
  struct stat status {};
  if (fd >= 0 && ::fstat(fd, &status) == 0 && status.st_size > size) {
    [[maybe_unused]] int ignored = ::ftruncate(fd, size);
  }
  removeGuardedFolder();
  ::raise(signal);
}

// Signals that the program was started to ignore stay ignored.
void catchEndingSignals() {
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction current {};
    if (::sigaction(signal, nullptr, &current) != 0) continue;
    if ((current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = cutBackAndEnd;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND | SA_NODEFER;
    ::sigaction(signal, &action, nullptr);
  }
}

// A descriptor 0, 1 or 2 that the program was started without is opened on
// /dev/null, so that no file the program opens takes its place (an output
// on descriptor 2 would receive the error reports).
void openStandardDescriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    int opened = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (opened >= 0 && opened != fd) {
      ::dup2(opened, fd);
      ::close(opened);
    }
  }
}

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
  std::optional<size_t> left() const override { return left_; }

 private:
  int fd_;
  bool owned_;
  std::optional<size_t> left_;
};

class FdSink : public ByteSink {
 public:
  // A failed write or close puts the system's reason into error, if given.
  FdSink(int fd, bool owned, std::string* error = nullptr)
      : fd_(fd), owned_(owned), error_(error) {}
  ~FdSink() override { finish(); }
  bool write(const char* data, size_t n) override {
    if (cutBack_) return true;
    while (n > 0) {
      ssize_t done = offset_ < 0 ? ::write(fd_, data, n) : ::pwrite(fd_, data, n, offset_);
      if (done < 0) {
        if (errno == EINTR) continue;
        return failed();
      }
      data += done;
      n -= static_cast<size_t>(done);
      if (offset_ >= 0) offset_ += done;
      if (opened_ >= 0 && marks_.advance(static_cast<size_t>(done))) guard();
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
    int guarded = fd_;
    guardedFile.compare_exchange_strong(guarded, -1);  // before the number can be reused
    int result = ::close(fd_);
    fd_ = -1;
    return result == 0 || failed();
  }
  // Cut marks count from the file's size at the first mark; the file is only
  // appended to.
  bool markEnd(size_t held) override {
    if (opened_ < 0) {
      struct stat status {};
      if (!owned_ || fd_ < 0 || ::fstat(fd_, &status) != 0 || !S_ISREG(status.st_mode)) {
        return false;
      }
      opened_ = status.st_size;
      marks_.mark(held);
      guardedSize.store(cutSize());
      guardedFile.store(fd_);  // after the size, so that a signal in between cuts no wrong size
      return true;
    }
    marks_.mark(held);
    guard();
    return true;
  }
  void cutBack() override {
    struct stat status {};
    if (opened_ < 0 || ::fstat(fd_, &status) != 0) return;
    if (status.st_size > cutSize() && ::ftruncate(fd_, cutSize()) != 0) failed();
    cutBack_ = true;
  }

 private:
  bool failed() {
    if (error_ != nullptr) *error_ = std::strerror(errno);
    return false;
  }

  off_t cutSize() const { return opened_ + static_cast<off_t>(marks_.reached()); }
  void guard() {
    if (guardedFile.load() == fd_) guardedSize.store(cutSize());
  }

  int fd_;
  bool owned_;
  std::string* error_;
  off_t offset_ = -1;  // where the next pwrite goes; -1 while plain writes serve
  off_t opened_ = -1;  // the size when first marked; -1 while the file is not cut back
  CutMarks marks_;
  bool cutBack_ = false;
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
  SpoolerSink(int fd, pid_t pid, std::string& error)
      : pipe_(fd, true, &error), pid_(pid), error_(error) {}
  ~SpoolerSink() override { finish(); }
  bool write(const char* data, size_t n) override { return pipe_.write(data, n); }
  bool finish() override {
    if (pid_ < 0) return true;
    bool ok = pipe_.finish();
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    if (WIFEXITED(status) && WEXITSTATUS(status) != 0) {
      error_ = std::string(msg::kSpoolerStatus) + std::to_string(WEXITSTATUS(status));
    } else if (WIFSIGNALED(status)) {
      error_ = std::string(msg::kSpoolerSignal) + std::to_string(WTERMSIG(status));
    }
    return ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

 private:
  FdSink pipe_;
  pid_t pid_;
  std::string& error_;
};

// "lp" in the first absolute folder of PATH (or of the system's default
// path, when PATH is not set) that holds it as an executable file; an empty
// or relative entry such as "." is skipped, so that an "lp" lying beside a
// template is never run. Empty when there is none.
std::string findSpooler() {
  std::string folders;
  if (const char* path = std::getenv("PATH")) {
    folders = path;
  } else if (size_t size = ::confstr(_CS_PATH, nullptr, 0); size > 0) {
    folders.resize(size);
    ::confstr(_CS_PATH, folders.data(), size);
    folders.resize(size - 1);
  }
  for (size_t start = 0; start <= folders.size();) {
    size_t end = std::min(folders.find(':', start), folders.size());
    std::string folder = folders.substr(start, end - start);
    start = end + 1;
    if (folder.empty() || folder.front() != '/') continue;
    std::string candidate = folder + "/lp";
    struct stat status {};
    if (::stat(candidate.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
        ::access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
  }
  return "";
}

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
    catchEndingSignals();
  }

  std::unique_ptr<ByteSource> openFileForReading(const std::string& name) override {
    if (!isPathName(name)) return refuseName();
    int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return failed();
    // Read as it was when opened: a file being written meanwhile (an
    // #include of TEMP.FIL) would otherwise be copied until the disk is full.
    struct stat status {};
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
      return std::make_unique<FdSource>(fd, true, static_cast<size_t>(status.st_size));
    }
    // A folder opens, but holds no text: it cannot be opened as a file.
    if (::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode)) {
      ::close(fd);
      errno = EISDIR;
      return failed();
    }
    return std::make_unique<FdSource>(fd, true);
  }

  std::unique_ptr<ByteSink> openFileForWriting(const std::string& name, bool append) override {
    if (!isPathName(name)) return refuseName();
    int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (append ? O_APPEND : O_TRUNC);
    int fd = ::open(name.c_str(), flags, 0666);
    if (fd < 0) return failed();
    return std::make_unique<FdSink>(fd, true, &lastError_);
  }

  // Opened without emptying it, so that a run waiting for the lock leaves
  // the work file of the run that holds it alone; emptied once it is held.
  std::unique_ptr<ByteSink> openWorkFile(const std::string& name) override {
    if (!isPathName(name)) return refuseName();
    int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
      struct stat link {};
      if (errno == ELOOP && ::lstat(name.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        lastError_ = msg::kIsSymbolicLink;
        return nullptr;
      }
      return failed();
    }
    // A file system without these locks leaves the run as it was before them.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
      writeError(msg::withName(msg::kWaitingForWorkFile, name));
      while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
      }
    }
    struct stat status {};
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && ::ftruncate(fd, 0) != 0) {
      int error = errno;
      ::close(fd);
      errno = error;
      return failed();
    }
    return std::make_unique<FdSink>(fd, true, &lastError_);
  }

  std::unique_ptr<ByteSink> openPrinter(bool quiet) override {
    std::string spooler = findSpooler();
    if (spooler.empty()) {
      lastError_ = std::string(msg::kSpoolerNotStarted).append(msg::kSpoolerNotFound);
      return nullptr;
    }
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return failed();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
    // Its "request id is ..." would land among the console text a script reads.
    if (quiet) posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    char arg0[] = "lp";
    char* argv[] = {arg0, nullptr};
    pid_t pid = -1;
    int error = posix_spawn(&pid, spooler.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[0]);
    if (error != 0) {
      ::close(fds[1]);
      lastError_ = std::string(msg::kSpoolerNotStarted).append(": ").append(std::strerror(error));
      return nullptr;
    }
    return std::make_unique<SpoolerSink>(fds[1], pid, lastError_);
  }

  std::unique_ptr<ByteSource> openSerialForReading() override {
    int fd = ::open(kSerialPort, O_RDONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return failed();
    return std::make_unique<FdSource>(fd, true);
  }

  std::unique_ptr<ByteSink> openSerialForWriting() override {
    int fd = ::open(kSerialPort, O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return failed();
    return std::make_unique<FdSink>(fd, true, &lastError_);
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

  std::string resolvedName(const std::string& name) override {
    if (!isPathName(name)) return "";
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(name.c_str(), nullptr),
                                                         &std::free);
    return resolved ? std::string(resolved.get()) : "";
  }

  std::string makeTemporaryFolder(const std::string& folder) override {
    std::string name = folder.empty() || folder.ends_with('/') ? folder : folder + "/";
    name.append(".vantorell-XXXXXX");
    if (!isPathName(name)) {
      refuseName();
      return "";
    }
    if (::mkdtemp(name.data()) == nullptr) {
      failed();
      return "";
    }
    return name;
  }

  bool nameTaken(const std::string& name) override {
    struct stat status {};
    return isPathName(name) && ::lstat(name.c_str(), &status) == 0;
  }

  bool moveFile(const std::string& from, const std::string& to, bool replace) override {
    if (!isPathName(from) || !isPathName(to)) {
      refuseName();
      return false;
    }
    bool moved = false;
    if (replace) {
      moved = ::rename(from.c_str(), to.c_str()) == 0;
    } else {
      moved = ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0;
      // A file system without the flag: a new link fails as well when the name is taken.
      if (!moved && (errno == EINVAL || errno == ENOSYS) && ::link(from.c_str(), to.c_str()) == 0) {
        ::unlink(from.c_str());
        moved = true;
      }
    }
    if (!moved) failed();
    return moved;
  }

  bool removeName(const std::string& name) override {
    return isPathName(name) && ::remove(name.c_str()) == 0;
  }

  void removeOnSignal(const std::string& folder) override {
    folderGuarded.store(false);
    if (folder.empty() || folder.size() >= sizeof guardedFolder || !isPathName(folder)) return;
    std::memcpy(guardedFolder, folder.c_str(), folder.size() + 1);
    folderGuarded.store(true);
  }

  std::string lastError() override { return lastError_; }

  std::optional<std::string> environment(const std::string& name) override {
    const char* value = std::getenv(name.c_str());
    if (value == nullptr) return std::nullopt;
    return std::string(value);
  }

  // Standard input stays the same descriptor for the whole run, so it is asked once.
  bool inputIsTerminal() override {
    if (!inputIsTerminal_) inputIsTerminal_ = ::isatty(0) == 1;
    return *inputIsTerminal_;
  }

  TimeOfDay timeOfDay() override {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::tm local{};
    localtime_r(&now.tv_sec, &local);
    return {local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(now.tv_nsec / 10000000)};
  }

 private:
  // Null, with the system's reason kept for lastError.
  std::nullptr_t failed() {
    lastError_ = std::strerror(errno);
    return nullptr;
  }
  std::nullptr_t refuseName() {
    lastError_ = msg::kNameHoldsNul;
    return nullptr;
  }

  static constexpr const char* kSerialPort = "/dev/ttyS0";
  TextWriter console_;
  TextReader consoleInput_;
  std::string lastError_;
  std::optional<bool> inputIsTerminal_;
};

}  // namespace

std::unique_ptr<Platform> makeSystemPlatform() {
  openStandardDescriptors();
  return std::make_unique<SystemPlatform>();
}

}  // namespace vantorell
