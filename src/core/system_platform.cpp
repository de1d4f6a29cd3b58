// The real system on Linux (windows_platform.cpp is the one on Windows).
#ifndef _WIN32

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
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
#include <vector>

#include "core/messages.h"
#include "core/platform.h"

extern char** environ;

namespace vantorell {

namespace {

// The document that a signal ending the program cuts back. A signal handler
// reaches no Session, so this is the one piece of state that belongs to the
// process: the file (-1: none), where the document being written begins in
// it (-1: none is begun), where it ends if nothing else was appended among
// the run's bytes of it, how many bytes a write under way may add, and the
// note shown when the file cannot be cut back.
std::atomic<int> guardedFile{-1};
std::atomic<off_t> guardedStart{-1};
std::atomic<off_t> guardedEnd{0};
std::atomic<off_t> guardedWriting{0};
std::atomic<const std::string*> guardedNote{nullptr};
// Finished documents held back in memory, which the signal writes before it
// ends the program: where they lie, how many bytes they make (0: none) and
// where in the file their writing began (-1: it has not begun).
std::atomic<const char*> guardedHeld{nullptr};
std::atomic<off_t> guardedHeldSize{0};
std::atomic<off_t> guardedHeldAt{-1};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<off_t>::is_always_lock_free &&
                  std::atomic<const std::string*>::is_always_lock_free &&
                  std::atomic<const char*>::is_always_lock_free,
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

// Async-signal-safe calls only: the finished documents held back go to the
// file (under its lock, as one piece), or the file loses the run's bytes of
// the document it was in the middle of, when nothing another program wrote
// follows them; then the signal (its action reset to the default on entry)
// ends the program, so that the exit status still tells it.
extern "C" void cutBackAndEnd(int signal) {
  int fd = guardedFile.load();
  const char* held = guardedHeld.load();
  off_t heldSize = guardedHeldSize.load();
  off_t heldAt = guardedHeldAt.load();
  if (fd >= 0 && held != nullptr && heldSize > 0) {
    struct stat status {};
    off_t done = 0;  // what the file already holds of them
    if (heldAt < 0) {
      [[maybe_unused]] int ignored = ::flock(fd, LOCK_EX);
    } else if (::fstat(fd, &status) == 0) {
      done = status.st_size - heldAt;
    }
    while (done >= 0 && done < heldSize) {
      ssize_t n = ::write(fd, held + done, static_cast<size_t>(heldSize - done));
      if (n <= 0) break;
      done += n;
    }
    removeGuardedFolder();
    ::raise(signal);
  }
  off_t start = guardedStart.load();
  off_t end = guardedEnd.load();
  off_t writing = guardedWriting.load();
  struct stat status {};
  if (fd >= 0 && start >= 0 && ::fstat(fd, &status) == 0) {
    if (status.st_size >= end && status.st_size <= end + writing) {
      [[maybe_unused]] int ignored = ::ftruncate(fd, start);
    } else if (const std::string* note = guardedNote.load()) {
      [[maybe_unused]] ssize_t ignored = ::write(2, note->data(), note->size());
    }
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
    while (n > 0) {
      ssize_t done = offset_ < 0 ? ::write(fd_, data, n) : ::pwrite(fd_, data, n, offset_);
      if (done < 0) {
        if (errno == EINTR) continue;
        return failed();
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
    return result == 0 || failed();
  }

 protected:
  bool failed() {
    if (error_ != nullptr) *error_ = std::strerror(errno);
    return false;
  }
  bool failed(std::string_view reason) {
    if (error_ != nullptr) *error_ = reason;
    return false;
  }
  int fd() const { return fd_; }

 private:
  int fd_;
  bool owned_;
  std::string* error_;
  off_t offset_ = -1;  // where the next pwrite goes; -1 while plain writes serve
};

// The device and inode of an open file, which tell it apart from every other.
bool sameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Who holds an flock on the file open at fd, when it is a process of another
// user: "process 123 of user 'name'", from the system's table of locks; empty
// when that cannot be told.
std::string foreignLockHolder(int fd) {
  struct stat status {};
  if (::fstat(fd, &status) != 0) return "";
  char file[64];
  std::snprintf(file, sizeof file, "%02x:%02x:%llu", major(status.st_dev), minor(status.st_dev),
                static_cast<unsigned long long>(status.st_ino));
  std::FILE* locks = std::fopen("/proc/locks", "re");
  if (locks == nullptr) return "";
  char line[256];
  long pid = -1;
  while (pid < 0 && std::fgets(line, sizeof line, locks) != nullptr) {
    char kind[16], access[16], held[16], where[64];
    long holder = 0;
    // A line "->" marks a waiter, which holds nothing.
    if (std::strstr(line, "->") == nullptr &&
        std::sscanf(line, "%*s %15s %15s %15s %ld %63s", kind, access, held, &holder, where) == 5 &&
        std::strcmp(kind, "FLOCK") == 0 && std::strcmp(where, file) == 0) {
      pid = holder;
    }
  }
  std::fclose(locks);
  struct stat process {};
  if (pid <= 0 || ::stat(("/proc/" + std::to_string(pid)).c_str(), &process) != 0 ||
      process.st_uid == ::getuid()) {
    return "";
  }
  std::string user = std::to_string(process.st_uid);
  struct passwd entry {};
  struct passwd* found = nullptr;
  char names[1024];
  if (::getpwuid_r(process.st_uid, &entry, names, sizeof names, &found) == 0 && found) {
    user = found->pw_name;
  }
  return "process " + std::to_string(pid) + " of user '" + user + "'";
}

// Takes an exclusive flock on fd, saying note on standard error once, through
// platform, when another holds it and the run waits (and whose lock it is,
// when another user's); true when it waited. A file system without these
// locks leaves the run as it was before them.
bool lockExclusively(int fd, Platform& platform, const std::string& note, bool& noted) {
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK) return false;
  if (!noted) {
    std::string said = note;
    if (std::string holder = foreignLockHolder(fd); !holder.empty()) {
      said.append(msg::kNote).append(msg::withName(msg::kLockHeldBy, holder));
    }
    platform.writeError(said);
  }
  noted = true;
  while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
  }
  return true;
}

// The work file that a run holds: its name, its descriptor (-1: none) and the
// file as it was opened.
struct HeldWorkFile {
  std::string name;
  int fd = -1;
  struct stat opened {};
};

// A regular file that documents are appended to, which others may append to
// too: keeps the promises of Platform::openFileForWriting for a document
// (held documents go in one write under an exclusive flock; the README's
// Design section tells when they are held and when they go).
class DocumentSink : public FdSink {
 public:
  DocumentSink(int fd, const std::string& name, Platform& platform, const HeldWorkFile& workFile,
               DocumentSink*& heldDocument, std::string& error)
      : FdSink(fd, true, &error),
        name_(name),
        platform_(platform),
        workFile_(workFile),
        heldDocument_(heldDocument),
        waitNote_(msg::withName(msg::kWaitingForOutput, name)),
        foreignNote_(msg::withName(msg::kForeignBytesKept, name)) {}
  ~DocumentSink() override { finish(); }

  bool write(const char* data, size_t n) override {
    if (cutBack_) return true;
    if (!marked_) return FdSink::write(data, n);
    if (broken_) return false;
    if (start_ < 0) {
      // When what is held is full, the finished documents go to the file;
      // the one being written is held on if it fits, else begun in the file
      // with what is held of it, under the lock to its end.
      if (used_ + n > kHeld && !drain()) return false;
      if (used_ + n <= kHeld) {
        std::memcpy(held_.get() + used_, data, n);
        used_ += n;
        return true;
      }
      if (!lock() || !beginDocument()) return false;
      const size_t begun = used_;
      used_ = 0;
      if (!writeBegun(held_.get(), begun)) return false;
    }
    return writeBegun(data, n);
  }

  bool finish() override {
    if (fd() < 0) return true;
    bool drained = drain() && !broken_;
    if (heldDocument_ == this) heldDocument_ = nullptr;
    int guarded = fd();
    guardedFile.compare_exchange_strong(guarded, -1);  // before the number can be reused
    bool named = !marked_ || cutBack_ || nameLeadsHere();
    return FdSink::finish() && drained && (named || failed(msg::kOutputReplaced));
  }

  // The first mark makes the file a guarded document, when it is a regular
  // file; each later one says that what was written makes whole documents.
  bool markEnd() override {
    if (!marked_) {
      if (fd() < 0 || ::fstat(fd(), &opened_) != 0 || !S_ISREG(opened_.st_mode)) return false;
      marked_ = true;
      held_.reset(new char[kHeld]);
      // The run's own work file as its document is held by the work file's lock.
      lockedAlready_ = workFile_.fd >= 0 && sameFile(opened_, workFile_.opened);
      guardedStart.store(-1);
      guardedNote.store(&foreignNote_);
      guardedHeld.store(held_.get());
      guardedFile.store(fd());
      heldDocument_ = this;
      return true;
    }
    if (start_ >= 0) {
      guardedStart.store(-1);  // before the lock goes, so that no signal cuts a whole document
      start_ = -1;
      unlock();
    } else if (used_ > (wholeEnds_.empty() ? 0 : wholeEnds_.back())) {
      wholeEnds_.push_back(used_);
      guardedHeldSize.store(static_cast<off_t>(used_));
    }
    return true;
  }

  // What is held reaches the file before a file is opened by name, so that
  // whatever is opened (the output itself, say) sees all the documents.
  bool sync() override { return drain(); }

  // Hands the finished documents held back to the file; false when they
  // could not all be written.
  bool drain() {
    if (cutBack_ || start_ >= 0 || wholeEnds_.empty()) return true;
    bool ok = lock() && writeHeld();
    unlock();
    broken_ = broken_ || !ok;  // the writes after it fail too, so the failure is reported
    return ok;
  }

  void cutBack() override {
    if (!marked_ || cutBack_) return;
    drain();  // the finished documents stay, what is held of the next one goes
    cutBack_ = true;
    used_ = 0;
    if (start_ < 0) return;  // no document is begun in the file
    guardedStart.store(-1);
    struct stat status {};
    if (::fstat(fd(), &status) != 0) return;
    if (status.st_size == end_) {
      if (::ftruncate(fd(), start_) != 0) failed();
    } else {
      platform_.writeError(foreignNote_);
    }
  }

 private:
  static constexpr size_t kHeld = 1 << 16;

  // Takes the lock; false when the name no longer leads to the file after a
  // wait (where checking it costs nothing measurable).
  bool lock() {
    if (lockedAlready_) return true;
    bool waited = lockExclusively(fd(), platform_, waitNote_, waitNoted_);
    return !waited || nameLeadsHere() || failed(msg::kOutputReplaced);
  }
  void unlock() {
    if (!lockedAlready_) ::flock(fd(), LOCK_UN);
  }

  // Under the lock: writes the finished documents held back, and keeps what
  // is held of the next one. A write that fails keeps the documents that
  // reached the file whole and drops the others.
  bool writeHeld() {
    if (wholeEnds_.empty()) return true;
    const size_t whole = wholeEnds_.back();
    off_t at = ::lseek(fd(), 0, SEEK_END);
    if (at < 0) return failed();
    guardedHeldAt.store(at);
    size_t done = 0;
    bool ok = true;
    while (done < whole) {
      ssize_t n = ::write(fd(), held_.get() + done, whole - done);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        ok = failed();
        break;
      }
      done += static_cast<size_t>(n);
    }
    guardedHeldSize.store(0);  // before the held bytes move, so that no signal writes them
    guardedHeldAt.store(-1);
    if (!ok) {
      size_t kept = 0;
      for (size_t end : wholeEnds_) kept = end <= done ? end : kept;
      [[maybe_unused]] int ignored = ::ftruncate(fd(), at + static_cast<off_t>(kept));
    }
    std::memmove(held_.get(), held_.get() + whole, used_ - whole);
    used_ -= whole;
    wholeEnds_.clear();
    return ok;
  }

  // Under the lock: notes where the document begins in the file.
  bool beginDocument() {
    // Under the lock no other run appends; the run's writes go to this end.
    end_ = ::lseek(fd(), 0, SEEK_END);
    if (end_ < 0) return failed();
    start_ = end_;
    guardedEnd.store(end_);
    guardedStart.store(start_);
    return true;
  }

  // Appends bytes of the document begun in the file.
  bool writeBegun(const char* data, size_t n) {
    // Where the run's bytes end if nothing else was appended among them;
    // the file's size tells at the cut-back whether anything was.
    guardedWriting.store(static_cast<off_t>(n));
    while (n > 0) {
      ssize_t done = ::write(fd(), data, n);
      if (done < 0) {
        if (errno == EINTR) continue;
        return failed();
      }
      end_ += done;
      guardedEnd.store(end_);  // before the bytes under way shrink, so that the range holds them
      data += done;
      n -= static_cast<size_t>(done);
      guardedWriting.store(static_cast<off_t>(n));
    }
    return true;
  }

  bool nameLeadsHere() {
    struct stat named {};
    return ::stat(name_.c_str(), &named) == 0 && sameFile(named, opened_);
  }

  std::string name_;
  Platform& platform_;
  const HeldWorkFile& workFile_;
  DocumentSink*& heldDocument_;  // the platform's note of the document that holds documents back
  bool lockedAlready_ = false;
  std::string waitNote_;
  std::string foreignNote_;        // shown when the document cannot be cut back
  struct stat opened_ {};          // the file as it was opened
  bool marked_ = false;            // the file is a document that may be cut back
  std::unique_ptr<char[]> held_;   // bytes held back: finished documents, then the next one's start
  size_t used_ = 0;                // how many bytes are held
  std::vector<size_t> wholeEnds_;  // where each finished document held ends
  off_t start_ = -1;  // where the document being written begins in the file; -1: none is begun
  off_t end_ = 0;     // where the run's bytes of it end, if nothing else was appended
  bool waitNoted_ = false;
  bool broken_ = false;  // held documents could not be written
  bool cutBack_ = false;
};

// Reads a pipe, a FIFO or a device, where the program may wait: the
// finished documents held back go to their file first.
class WaitingSource : public FdSource {
 public:
  WaitingSource(int fd, bool owned, DocumentSink*& heldDocument)
      : FdSource(fd, owned), heldDocument_(heldDocument) {}
  size_t read(char* buffer, size_t n) override {
    if (heldDocument_ != nullptr) heldDocument_->drain();
    return FdSource::read(buffer, n);
  }

 private:
  DocumentSink*& heldDocument_;
};

// Standard output, which may block the program: the finished documents held
// back go to their file first.
class ConsoleSink : public FdSink {
 public:
  explicit ConsoleSink(DocumentSink*& heldDocument)
      : FdSink(1, false), heldDocument_(heldDocument) {}
  bool write(const char* data, size_t n) override {
    if (heldDocument_ != nullptr) heldDocument_->drain();
    return FdSink::write(data, n);
  }

 private:
  DocumentSink*& heldDocument_;
};

// The work file, written through its descriptor; the lock on its folder goes
// when it is finished.
class WorkFileSink : public FdSink {
 public:
  WorkFileSink(int fd, int folderFd, HeldWorkFile& held, std::string& error)
      : FdSink(fd, true, &error), folderFd_(folderFd), held_(held) {}
  ~WorkFileSink() override { finish(); }
  bool finish() override {
    if (fd() >= 0) held_.fd = -1;
    bool ok = FdSink::finish();
    if (folderFd_ >= 0) ::close(folderFd_);
    folderFd_ = -1;
    return ok;
  }

 private:
  int folderFd_;
  HeldWorkFile& held_;
};

// Standard input; console output is flushed before every read, so a prompt
// is on the screen before the program waits for its answer.
class ConsoleSource : public WaitingSource {
 public:
  ConsoleSource(TextWriter& console, DocumentSink*& heldDocument)
      : WaitingSource(0, false, heldDocument), console_(console) {}
  size_t read(char* buffer, size_t n) override {
    console_.flush();
    return WaitingSource::read(buffer, n);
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
      : console_(std::make_unique<ConsoleSink>(heldDocument_)),
        consoleInput_(std::make_unique<ConsoleSource>(console_, heldDocument_)) {
    // A spooler or a reader of standard output that goes away must show up
    // as a failed write, not kill the program.
    std::signal(SIGPIPE, SIG_IGN);
    // A file that outgrows the size bound must show up as a failed write too.
    std::signal(SIGXFSZ, SIG_IGN);
    catchEndingSignals();
  }

  std::unique_ptr<ByteSource> openFileForReading(const std::string& name) override {
    if (!isPathName(name)) return refuseName();
    int fd = name == workFile_.name && workFile_.fd >= 0
                 ? reopenWorkFile()
                 : ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return failed();
    return openedForReading(fd);
  }

  // Opened from the folder's descriptor with every step of the path kept
  // beneath it by the kernel; where the kernel cannot, opened from the
  // folder and checked by the real path of the file it opened.
  std::unique_ptr<ByteSource> openFileInside(const std::string& folder,
                                             const std::string& relative) override {
    if (!isPathName(folder) || !isPathName(relative)) return refuseName();
    int folderFd = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0) return failed();
    open_how how{};
    how.flags = O_RDONLY | O_CLOEXEC;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    int fd = static_cast<int>(::syscall(SYS_openat2, folderFd, relative.c_str(), &how, sizeof how));
    if (fd < 0 && (errno == ENOSYS || errno == EPERM)) {  // EPERM: a filter refused the call
      fd = ::openat(folderFd, relative.c_str(), O_RDONLY | O_CLOEXEC);
      if (fd >= 0 && !liesInside(fd, folder)) {
        ::close(fd);
        fd = -1;
        errno = EXDEV;
      }
    }
    int error = errno;
    ::close(folderFd);
    errno = error;
    if (fd < 0) return failed();
    return openedForReading(fd);
  }

 private:
  // Whether the file open at fd lies inside folder, a resolved name.
  static bool liesInside(int fd, const std::string& folder) {
    char path[PATH_MAX];
    ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), path, sizeof path);
    if (n <= 0 || static_cast<size_t>(n) >= sizeof path) return false;
    std::string_view real(path, static_cast<size_t>(n));
    std::string_view base = folder;
    if (base.ends_with('/')) base.remove_suffix(1);
    return real.size() > base.size() && real.starts_with(base) && real[base.size()] == '/';
  }

  // The source of a file opened for reading.
  std::unique_ptr<ByteSource> openedForReading(int fd) {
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
    return std::make_unique<WaitingSource>(fd, true, heldDocument_);
  }

 public:
  std::unique_ptr<ByteSink> openFileForWriting(const std::string& name, bool append) override {
    if (!isPathName(name)) return refuseName();
    int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (append ? O_APPEND : O_TRUNC);
    int fd = ::open(name.c_str(), flags, 0666);
    if (fd < 0) return failed();
    return std::make_unique<DocumentSink>(fd, name, *this, workFile_, heldDocument_, lastError_);
  }

  // The lock is an flock on the work file's folder, which no unlinking of
  // the work file takes away, and on the work file itself, as earlier runs
  // of the program take it. The file is opened without emptying it, so that
  // a run waiting for the lock leaves the work file of the run that holds it
  // alone, and without blocking, so that a FIFO cannot hold the run up; it
  // is emptied once it is held, and only when it is a regular file of one
  // link, so that no other file is written through it.
  std::unique_ptr<ByteSink> openWorkFile(const std::string& name) override {
    if (!isPathName(name)) return refuseName();
    size_t slash = name.rfind('/');
    std::string folder = slash == std::string::npos ? "." : name.substr(0, slash + 1);
    int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const std::string note = msg::withName(msg::kWaitingForWorkFile, name);
    bool noted = false;
    if (folderFd >= 0) lockExclusively(folderFd, *this, note, noted);
    int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) {
      int error = errno;
      if (folderFd >= 0) ::close(folderFd);
      struct stat link {};
      if (::lstat(name.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        lastError_ = msg::kIsSymbolicLink;
        return nullptr;
      }
      if (::lstat(name.c_str(), &link) == 0 && !S_ISREG(link.st_mode)) {
        lastError_ = msg::kNotRegularFile;
        return nullptr;
      }
      errno = error;
      return failed();
    }
    lockExclusively(fd, *this, note, noted);
    struct stat status {};
    std::string_view refused;
    if (::fstat(fd, &status) != 0) {
      refused = std::strerror(errno);
    } else if (!S_ISREG(status.st_mode)) {
      refused = msg::kNotRegularFile;
    } else if (status.st_nlink > 1) {  // none: unlinked since, and so the run's own
      refused = msg::kHasOtherLinks;
    } else if (::ftruncate(fd, 0) != 0) {
      refused = std::strerror(errno);
    }
    if (!refused.empty()) {
      lastError_ = refused;
      ::close(fd);
      if (folderFd >= 0) ::close(folderFd);
      return nullptr;
    }
    workFile_ = {name, fd, status};
    return std::make_unique<WorkFileSink>(fd, folderFd, workFile_, lastError_);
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
    return std::make_unique<WaitingSource>(fd, true, heldDocument_);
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

  // The work file the run holds, read through its own descriptor, so that
  // a work file unlinked or replaced meanwhile cannot feed the run another
  // run's text; where the system offers no such reopening, the file of the
  // name is read when it is still the one held.
  int reopenWorkFile() {
    int fd =
        ::open(("/proc/self/fd/" + std::to_string(workFile_.fd)).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0 || errno != ENOENT) return fd;
    fd = ::open(workFile_.name.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat status {};
    if (fd >= 0 && (::fstat(fd, &status) != 0 || !sameFile(status, workFile_.opened))) {
      ::close(fd);
      errno = ESTALE;
      return -1;
    }
    return fd;
  }

  static constexpr const char* kSerialPort = "/dev/ttyS0";
  // The document that holds finished documents back, drained before the
  // program waits; null when there is none.
  DocumentSink* heldDocument_ = nullptr;
  TextWriter console_;
  TextReader consoleInput_;
  std::string lastError_;
  std::optional<bool> inputIsTerminal_;
  HeldWorkFile workFile_;
};

}  // namespace

std::unique_ptr<Platform> makeSystemPlatform() {
  openStandardDescriptors();
  return std::make_unique<SystemPlatform>();
}

}  // namespace vantorell

#endif  // _WIN32
