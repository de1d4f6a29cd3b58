// The real system on Windows: the same Platform as system_platform.cpp gives
// on Linux, through the wide-character calls of the Windows API.
#ifdef _WIN32

#include <windows.h>
#include <winspool.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/messages.h"
#include "core/platform.h"
#include "core/windows_text.h"

namespace vantorell {

std::wstring wideName(std::string_view name) {
  if (name.empty()) return {};
  const int size = static_cast<int>(name.size());
  for (UINT page : {static_cast<UINT>(CP_UTF8), static_cast<UINT>(CP_ACP)}) {
    int length = MultiByteToWideChar(page, MB_ERR_INVALID_CHARS, name.data(), size, nullptr, 0);
    if (length <= 0) continue;
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(page, MB_ERR_INVALID_CHARS, name.data(), size, wide.data(), length);
    return wide;
  }
  return {};
}

std::string utf8Of(std::wstring_view text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<size_t>(std::max(length, 0)), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), size, utf8.data(), length, nullptr, nullptr);
  return utf8;
}

size_t completeUtf8(std::string_view text) {
  const size_t n = text.size();
  for (size_t back = 1; back <= std::min<size_t>(3, n); ++back) {
    auto byte = static_cast<unsigned char>(text[n - back]);
    if (byte < 0x80) return n;
    if (byte < 0xC0) continue;                 // a continuation byte: the lead lies further back
    if (byte < 0xC2 || byte > 0xF4) return n;  // no lead byte: nothing to wait for
    size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
    return length > back ? n - back : n;
  }
  return n;
}

namespace {

// The document file that Ctrl-C, Ctrl-Break or closing the console cuts
// back, and the size it is cut back to. The console's handler runs in a
// thread of its own and reaches no Session, so this is the one piece of
// state that belongs to the process; null: no file.
std::atomic<HANDLE> guardedFile{nullptr};
std::atomic<int64_t> guardedStart{-1};  // where the document being written begins; -1: none
std::atomic<int64_t> guardedEnd{0};     // where the run's bytes of it end
// The finished documents held back in memory, which an ending event writes
// first; and where in the file their writing began, while it goes on (-1).
std::atomic<const char*> guardedHeld{nullptr};
std::atomic<int64_t> guardedHeldSize{0};
std::atomic<int64_t> guardedHeldAt{-1};
std::atomic<HANDLE> mainThread{nullptr};

// The main thread is stopped first, so that it writes nothing after the cut;
// the process then ends as the console's own handler would end it, without
// running anything more of the program.
BOOL WINAPI cutBackAndEnd(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) {
    return FALSE;
  }
  if (HANDLE thread = mainThread.load()) SuspendThread(thread);
  // Only the run's own bytes go: the document is cut back when nothing
  // another program wrote follows them.
  HANDLE file = guardedFile.load();
  const int64_t start = guardedStart.load();
  LARGE_INTEGER size{};
  if (file != nullptr && start >= 0 && GetFileSizeEx(file, &size) &&
      size.QuadPart == guardedEnd.load()) {
    FILE_END_OF_FILE_INFO end{};
    end.EndOfFile.QuadPart = start;
    SetFileInformationByHandle(file, FileEndOfFileInfo, &end, sizeof end);
  }
  // The finished documents held back go to the file whole: those that their
  // writing had begun to put there are written again from where it began.
  const char* held = guardedHeld.load();
  const int64_t whole = guardedHeldSize.load();
  if (file != nullptr && held != nullptr && whole > 0) {
    if (int64_t at = guardedHeldAt.load(); at >= 0) {
      FILE_END_OF_FILE_INFO end{};
      end.EndOfFile.QuadPart = at;
      SetFileInformationByHandle(file, FileEndOfFileInfo, &end, sizeof end);
    }
    OVERLAPPED atEnd{};
    atEnd.Offset = atEnd.OffsetHigh = 0xFFFFFFFF;
    DWORD done = 0;
    WriteFile(file, held, static_cast<DWORD>(whole), &done, &atEnd);
  }
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(STATUS_CONTROL_C_EXIT));
  return TRUE;
}

// A console event that the program was started to ignore (Ctrl-C in a new
// process group) does not reach the handler, so it stays ignored.
void catchConsoleEvents() {
  HANDLE thread = nullptr;
  if (DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &thread,
                      THREAD_SUSPEND_RESUME, FALSE, 0)) {
    mainThread.store(thread);
  }
  SetConsoleCtrlHandler(cutBackAndEnd, TRUE);
}

// A standard handle that the program was started without is opened on NUL,
// so that reads find the end and writes go nowhere, as on Linux.
void openStandardHandles() {
  for (DWORD which : {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
    HANDLE handle = GetStdHandle(which);
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE) continue;
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    HANDLE nul =
        CreateFileW(L"NUL", which == STD_INPUT_HANDLE ? GENERIC_READ : GENERIC_WRITE,
                    FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited, OPEN_EXISTING, 0, nullptr);
    if (nul != INVALID_HANDLE_VALUE) SetStdHandle(which, nul);
  }
}

// The reasons that scripts match on Linux read the same here; the rest are
// the system's own words.
std::string reasonOf(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
      return "No such file or directory";
    case ERROR_ACCESS_DENIED:
      return "Permission denied";
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return "No space left on device";
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
      return "Broken pipe";
    default:
      break;
  }
  wchar_t* text = nullptr;
  DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring wide(text != nullptr ? text : L"", length);
  if (text != nullptr) LocalFree(text);
  while (!wide.empty() && (wide.back() == L'\n' || wide.back() == L'\r' || wide.back() == L' ' ||
                           wide.back() == L'.')) {
    wide.pop_back();
  }
  if (wide.empty()) return "Windows error " + std::to_string(error);
  return utf8Of(wide);
}

bool isFolder(const std::wstring& name) {
  DWORD attributes = GetFileAttributesW(name.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool isConsole(HANDLE handle) {
  DWORD mode = 0;
  return GetConsoleMode(handle, &mode) != 0;
}

bool isRegularFile(HANDLE handle) {
  FILE_BASIC_INFO basic{};
  return GetFileType(handle) == FILE_TYPE_DISK &&
         GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic) &&
         (basic.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// What one ReadFile or WriteFile call takes at most.
constexpr size_t kMostPerCall = 1u << 30;

class HandleSource : public ByteSource {
 public:
  // At most limit bytes are read, if one is given.
  HandleSource(HANDLE handle, bool owned, std::optional<size_t> limit = std::nullopt)
      : handle_(handle), owned_(owned), left_(limit) {}
  ~HandleSource() override {
    if (owned_) CloseHandle(handle_);
  }
  size_t read(char* buffer, size_t n) override {
    if (left_) n = std::min(n, *left_);
    if (n == 0) return 0;
    DWORD got = 0;
    // A read error, or the end of a pipe, ends the input.
    if (!ReadFile(handle_, buffer, static_cast<DWORD>(std::min(n, kMostPerCall)), &got, nullptr)) {
      return 0;
    }
    if (left_) *left_ -= got;
    return got;
  }
  std::optional<size_t> left() const override { return left_; }

 private:
  HANDLE handle_;
  bool owned_;
  std::optional<size_t> left_;
};

// The byte of a file whose lock holds it: Windows' locks keep other handles
// from the bytes they cover, so the ones held lie far past any file's end,
// one for the work file and one for a document being appended.
OVERLAPPED lockByte(DWORD low) {
  OVERLAPPED at{};
  at.Offset = low;
  at.OffsetHigh = 0x7FFFFFFF;
  return at;
}
constexpr DWORD kWorkFileLock = 0xFFFFFFFE;
constexpr DWORD kDocumentLock = 0xFFFFFFFD;

// Takes the lock on the byte at low, waiting (with note written once, when
// noted is still false) while another run holds it. True when it waited.
bool lockWaiting(HANDLE handle, DWORD low, Platform& platform, std::string_view note, bool& noted) {
  OVERLAPPED at = lockByte(low);
  // A file system without these locks leaves the run as it was before them.
  if (LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at) ||
      GetLastError() != ERROR_LOCK_VIOLATION) {
    return false;
  }
  if (!noted) platform.writeError(note);
  noted = true;
  LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &at);
  return true;
}

void unlockByte(HANDLE handle, DWORD low) {
  OVERLAPPED at = lockByte(low);
  UnlockFileEx(handle, 0, 1, 0, &at);
}

// What tells a file apart from every other one: its volume and its index.
std::optional<std::pair<DWORD, uint64_t>> identityOf(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(handle, &info)) return std::nullopt;
  return std::pair(info.dwVolumeSerialNumber,
                   (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow);
}

std::optional<std::pair<DWORD, uint64_t>> identityOf(const std::wstring& name) {
  HANDLE handle = CreateFileW(name.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  auto identity = identityOf(handle);
  CloseHandle(handle);
  return identity;
}

// A file written through its handle. Opened for appending and marked
// (markEnd), it is a document file: each document goes to the end of the
// file under the document lock, from its first byte to its mark, so that no
// other run interleaves it; the name must still lead to the file after a
// wait for the lock and at the end; a cut-back removes the run's bytes of the
// document being written when nothing another program wrote follows them.
class HandleSink : public ByteSink {
 public:
  // A failed write or close puts the system's reason into error, if given.
  HandleSink(HANDLE handle, bool owned, bool append, std::string* error = nullptr)
      : handle_(handle), owned_(owned), append_(append), error_(error) {}
  // A file that may become a document, named name (wide for the system).
  // heldDocument is the platform's note of the document that holds documents back.
  HandleSink(HANDLE handle, const std::string& name, std::wstring wide, Platform& platform,
             HandleSink*& heldDocument, std::string& error)
      : handle_(handle),
        owned_(true),
        append_(true),
        error_(&error),
        platform_(&platform),
        heldDocument_(&heldDocument),
        name_(name),
        wide_(std::move(wide)) {}
  ~HandleSink() override { finish(); }
  bool write(const char* data, size_t n) override {
    if (cutBack_) return true;
    if (marked_ && start_ < 0) {
      if (broken_) return false;
      // Held while it fits beside the finished documents held; else these
      // go to the file, and the document goes there too once it outgrows
      // what may be held, under the lock to its end.
      if (used_ + n > kHeld && !drain()) return false;
      if (used_ + n <= kHeld) {
        std::memcpy(held_.get() + used_, data, n);
        used_ += n;
        return true;
      }
      if (!beginDocument()) return false;
      const size_t begun = std::exchange(used_, 0);
      if (!writeAtEnd(held_.get(), begun)) return false;
    }
    return writeAtEnd(data, n);
  }

  // Hands the finished documents held back to the file, under the lock;
  // false when they could not all be written.
  bool drain() {
    // The waiting note flushes the console, which drains: once is enough.
    if (cutBack_ || start_ >= 0 || whole_ == 0 || locked_) return true;
    bool ok = lockDocument();
    LARGE_INTEGER size{};
    if (ok && GetFileSizeEx(handle_, &size)) guardedHeldAt.store(size.QuadPart);
    ok = ok && writeAtEnd(held_.get(), whole_);
    guardedHeldSize.store(0);  // before the held bytes move, so that no event writes them
    guardedHeldAt.store(-1);
    endDocument();
    std::memmove(held_.get(), held_.get() + whole_, used_ - whole_);
    used_ -= whole_;
    whole_ = 0;
    broken_ = broken_ || !ok;  // the writes after it fail too, so the failure is reported
    return ok;
  }
  bool sync() override { return drain(); }

 private:
  bool writeAtEnd(const char* data, size_t n) {
    while (n > 0) {
      DWORD done = 0;
      OVERLAPPED at{};
      OVERLAPPED* where = nullptr;
      if (offset_ >= 0) {  // written from the start again after a rewind
        at.Offset = static_cast<DWORD>(offset_);
        at.OffsetHigh = static_cast<DWORD>(offset_ >> 32);
        where = &at;
      } else if (append_) {  // at the end of the file, whoever else writes to it
        at.Offset = at.OffsetHigh = 0xFFFFFFFF;
        where = &at;
      }
      if (!WriteFile(handle_, data, static_cast<DWORD>(std::min(n, kMostPerCall)), &done, where)) {
        return failed();
      }
      data += done;
      n -= done;
      if (offset_ >= 0) offset_ += done;
      if (start_ >= 0) guardedEnd.store(end_ += done);
    }
    return true;
  }

 public:
  bool rewind() override {
    if (!owned_ || handle_ == nullptr || !setSize(0)) return false;
    offset_ = 0;
    return true;
  }
  bool finish() override {
    if (!owned_ || handle_ == nullptr) return true;
    bool drained = drain() && !broken_;
    if (heldDocument_ != nullptr && *heldDocument_ == this) *heldDocument_ = nullptr;
    if (guardedHeld.load() == held_.get()) guardedHeld.store(nullptr);
    endDocument();
    HANDLE guarded = handle_;
    guardedFile.compare_exchange_strong(guarded, nullptr);  // before the handle can be reused
    bool named = !marked_ || cutBack_ || nameLeadsHere();
    bool closed = CloseHandle(handle_) != 0;
    handle_ = nullptr;
    if (!closed) return failed();
    if (!named && error_ != nullptr) *error_ = msg::kOutputReplaced;
    return named && drained;
  }
  // The first mark makes a regular file appended to a document; each later
  // one ends the document being written.
  bool markEnd() override {
    if (!marked_) {
      if (platform_ == nullptr || handle_ == nullptr || !isRegularFile(handle_)) return false;
      marked_ = true;
      held_.reset(new char[kHeld]);
      guardedStart.store(-1);
      guardedHeldSize.store(0);
      guardedHeld.store(held_.get());
      guardedFile.store(handle_);
      *heldDocument_ = this;
      return true;
    }
    if (start_ >= 0) {
      endDocument();
    } else if (used_ > whole_) {
      whole_ = used_;
      guardedHeldSize.store(static_cast<int64_t>(whole_));
    }
    return true;
  }
  void cutBack() override {
    if (!marked_ || cutBack_) return;
    drain();  // the finished documents stay, what is held of the next one goes
    used_ = 0;
    cutBack_ = true;
    if (start_ < 0) return;  // no document is begun
    guardedStart.store(-1);
    LARGE_INTEGER size{};
    if (GetFileSizeEx(handle_, &size) && size.QuadPart == end_) {
      if (!setSize(start_)) failed();
    } else {
      platform_->writeError(msg::withName(msg::kForeignBytesKept, name_));
    }
    endDocument();
  }

 private:
  bool failed() {
    if (error_ != nullptr) *error_ = reasonOf(GetLastError());
    return false;
  }
  bool setSize(int64_t size) {
    FILE_END_OF_FILE_INFO end{};
    end.EndOfFile.QuadPart = size;
    return SetFileInformationByHandle(handle_, FileEndOfFileInfo, &end, sizeof end) != 0;
  }
  static constexpr size_t kHeld = 1 << 16;

  // Takes the document lock; false when the name no longer leads to the file
  // after a wait for it.
  bool lockDocument() {
    locked_ = true;  // before the waiting note, whose flush of the console would drain
    bool waited = lockWaiting(handle_, kDocumentLock, *platform_,
                              msg::withName(msg::kWaitingForOutput, name_), waitNoted_);
    if (!waited || nameLeadsHere()) return true;
    endDocument();
    if (error_ != nullptr) *error_ = msg::kOutputReplaced;
    return false;
  }
  // Takes the document lock and notes where the document begins.
  bool beginDocument() {
    if (!lockDocument()) return false;
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(handle_, &size)) {
      endDocument();
      return failed();
    }
    start_ = end_ = size.QuadPart;
    guardedEnd.store(end_);
    guardedStart.store(start_);  // after the end, so that an event in between cuts nothing wrong
    return true;
  }
  void endDocument() {
    if (start_ >= 0) guardedStart.store(-1);
    start_ = -1;
    if (locked_) unlockByte(handle_, kDocumentLock);
    locked_ = false;
  }
  bool nameLeadsHere() {
    auto named = identityOf(wide_);
    return named && named == identityOf(handle_);
  }

  HANDLE handle_;
  bool owned_;
  bool append_;
  std::string* error_;
  Platform* platform_ = nullptr;  // given for a file that may become a document
  HandleSink** heldDocument_ = nullptr;
  std::string name_;
  std::wstring wide_;
  int64_t offset_ = -1;  // where the next write goes after a rewind; -1 before one
  bool marked_ = false;  // a document file
  int64_t start_ = -1;   // where the document being written begins; -1: none is begun
  int64_t end_ = 0;      // where the run's bytes of it end
  bool locked_ = false;
  bool waitNoted_ = false;
  std::unique_ptr<char[]> held_;  // bytes held back: finished documents, then the next one's start
  size_t used_ = 0;               // how many bytes are held
  size_t whole_ = 0;              // how many of them make finished documents
  bool broken_ = false;           // held documents could not be written
  bool cutBack_ = false;
};

// Standard output or standard error: a console is written in UTF-16, so that
// the UTF-8 text shows as it is whatever the console's code page; a file or
// a pipe receives the bytes as they are, with no CR added.
class StandardSink : public ByteSink {
 public:
  // Writing standard output may block the program: the finished documents
  // held back (heldDocument, if given) go to their file first.
  explicit StandardSink(DWORD which, HandleSink** heldDocument = nullptr)
      : handle_(GetStdHandle(which)), console_(isConsole(handle_)), heldDocument_(heldDocument) {}
  // A sequence still cut off at the end shows as U+FFFD.
  ~StandardSink() override { writeConsole(pending_); }
  bool write(const char* data, size_t n) override {
    if (heldDocument_ != nullptr && *heldDocument_ != nullptr) (*heldDocument_)->drain();
    if (!console_) return HandleSink(handle_, false, false).write(data, n);
    pending_.append(data, n);
    size_t complete = completeUtf8(pending_);
    bool written = writeConsole(std::string_view(pending_).substr(0, complete));
    pending_.erase(0, complete);
    return written;
  }

 private:
  // Bytes that are not UTF-8 show as U+FFFD.
  bool writeConsole(std::string_view text) {
    if (text.empty()) return true;
    const int size = static_cast<int>(text.size());
    int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
    std::wstring wide(static_cast<size_t>(std::max(length, 0)), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), length);
    for (size_t at = 0; at < wide.size();) {
      DWORD done = 0;
      DWORD count = static_cast<DWORD>(std::min<size_t>(wide.size() - at, 8192));
      if (!WriteConsoleW(handle_, wide.data() + at, count, &done, nullptr) || done == 0) {
        return false;
      }
      at += done;
    }
    return true;
  }

  HANDLE handle_;
  bool console_;
  HandleSink** heldDocument_;
  std::string pending_;  // the start of a UTF-8 sequence that the next write completes
};

// Standard input; console output is flushed before every read, so a prompt
// is on the screen before the program waits for its answer. A console is
// read in UTF-16 and handed on as UTF-8; its Enter gives CR LF, which the
// text reader reads as a line end as it reads a DOS file's.
class ConsoleSource : public ByteSource {
 public:
  // The finished documents held back (heldDocument) go to their file before
  // the program waits for what is typed or piped.
  ConsoleSource(TextWriter& console, HandleSink*& heldDocument)
      : handle_(GetStdHandle(STD_INPUT_HANDLE)), console_(console), heldDocument_(heldDocument) {}
  size_t read(char* buffer, size_t n) override {
    console_.flush();
    if (heldDocument_ != nullptr) heldDocument_->drain();
    if (!isConsole(handle_)) return HandleSource(handle_, false).read(buffer, n);
    if (typed_.empty()) {
      wchar_t wide[1024];
      DWORD got = 0;
      if (!ReadConsoleW(handle_, wide, 1024, &got, nullptr) || got == 0) return 0;
      typed_ = utf8Of(std::wstring_view(wide, got));
    }
    size_t count = std::min(n, typed_.size());
    typed_.copy(buffer, count);
    typed_.erase(0, count);
    return count;
  }

 private:
  HANDLE handle_;
  TextWriter& console_;
  HandleSink*& heldDocument_;
  std::string typed_;  // typed text not yet handed on
};

// The print spooler's calls, from winspool.drv loaded when the printer is
// first opened: a run that prints nothing spares loading it at start-up.
struct Spooler {
  decltype(&GetDefaultPrinterW) getDefaultPrinter = nullptr;
  decltype(&OpenPrinterW) openPrinter = nullptr;
  decltype(&StartDocPrinterW) startDocPrinter = nullptr;
  decltype(&WritePrinter) writePrinter = nullptr;
  decltype(&EndDocPrinter) endDocPrinter = nullptr;
  decltype(&ClosePrinter) closePrinter = nullptr;
  decltype(&GetPrinterW) getPrinter = nullptr;
  decltype(&EnumPrintProcessorDatatypesW) enumDatatypes = nullptr;

  // False, with the system's error, when the spooler cannot be loaded.
  bool load() {
    if (closePrinter != nullptr) return true;
    HMODULE module = LoadLibraryExW(L"winspool.drv", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (module == nullptr) return false;
    auto find = [module](auto& call, const char* name) {
      call = reinterpret_cast<std::remove_reference_t<decltype(call)>>(
          reinterpret_cast<void*>(GetProcAddress(module, name)));
      return call != nullptr;
    };
    return find(getDefaultPrinter, "GetDefaultPrinterW") && find(openPrinter, "OpenPrinterW") &&
           find(startDocPrinter, "StartDocPrinterW") && find(writePrinter, "WritePrinter") &&
           find(endDocPrinter, "EndDocPrinter") && find(getPrinter, "GetPrinterW") &&
           find(enumDatatypes, "EnumPrintProcessorDatatypesW") &&
           find(closePrinter, "ClosePrinter");
  }

  // The spooler's text type where the printer's print processor knows it, so
  // that any printer prints the document as text; the raw type elsewhere.
  const wchar_t* documentType(HANDLE printer) const {
    DWORD size = 0, count = 0;
    getPrinter(printer, 2, nullptr, 0, &size);
    std::vector<BYTE> queue(size);
    if (size == 0 || !getPrinter(printer, 2, queue.data(), size, &size)) return L"RAW";
    wchar_t* processor = reinterpret_cast<PRINTER_INFO_2W*>(queue.data())->pPrintProcessor;
    size = 0;
    enumDatatypes(nullptr, processor, 1, nullptr, 0, &size, &count);
    std::vector<BYTE> types(size);
    if (size == 0 || !enumDatatypes(nullptr, processor, 1, types.data(), size, &size, &count)) {
      return L"RAW";
    }
    auto names = reinterpret_cast<const DATATYPES_INFO_1W*>(types.data());
    for (DWORD i = 0; i < count; ++i) {
      if (std::wstring_view(names[i].pName) == L"TEXT") return L"TEXT";
    }
    return L"RAW";
  }
};

// The default printer through the print spooler: one print job.
class PrinterSink : public ByteSink {
 public:
  PrinterSink(const Spooler& spooler, HANDLE printer, std::string& error)
      : spooler_(spooler), printer_(printer), error_(error) {}
  ~PrinterSink() override { finish(); }
  bool write(const char* data, size_t n) override {
    while (n > 0) {
      DWORD done = 0;
      if (!spooler_.writePrinter(printer_, const_cast<char*>(data),
                                 static_cast<DWORD>(std::min(n, kMostPerCall)), &done) ||
          done == 0) {
        error_ = reasonOf(GetLastError());
        return false;
      }
      data += done;
      n -= done;
    }
    return true;
  }
  bool finish() override {
    if (printer_ == nullptr) return true;
    bool ended = spooler_.endDocPrinter(printer_) != 0;
    if (!ended) error_ = reasonOf(GetLastError());
    spooler_.closePrinter(printer_);
    printer_ = nullptr;
    return ended;
  }

 private:
  const Spooler& spooler_;
  HANDLE printer_;
  std::string& error_;
};

constexpr std::string_view kIsDirectory = "Is a directory";
constexpr std::string_view kLeadsOut = "Invalid cross-device link";
constexpr std::string_view kNoDefaultPrinter = "there is no default printer";
constexpr std::string_view kIsReparsePoint = "it is a reparse point";
constexpr std::string_view kNameNotText =
    "the name is neither UTF-8 nor text of the ANSI code page";

class WindowsPlatform : public Platform {
 public:
  WindowsPlatform()
      : console_(std::make_unique<StandardSink>(STD_OUTPUT_HANDLE, &heldDocument_)),
        consoleInput_(std::make_unique<ConsoleSource>(console_, heldDocument_)),
        errors_(STD_ERROR_HANDLE) {
    catchConsoleEvents();
  }

  std::unique_ptr<ByteSource> openFileForReading(const std::string& name) override {
    std::wstring wide;
    if (!wideOf(name, wide)) return nullptr;
    if (isFolder(wide)) {
      lastError_ = kIsDirectory;  // a folder holds no text
      return nullptr;
    }
    HANDLE handle =
        CreateFileW(wide.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return failed(GetLastError());
    return openedForReading(handle);
  }

  std::unique_ptr<ByteSink> openFileForWriting(const std::string& name, bool append) override {
    std::wstring wide;
    if (!wideOf(name, wide)) return nullptr;
    if (isFolder(wide)) {
      lastError_ = kIsDirectory;  // said as on Linux, where Windows denies access
      return nullptr;
    }
    HANDLE handle =
        CreateFileW(wide.c_str(), GENERIC_WRITE, kShareAll, nullptr,
                    append ? OPEN_ALWAYS : CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return failed(GetLastError());
    if (!append) return std::make_unique<HandleSink>(handle, true, false, &lastError_);
    return std::make_unique<HandleSink>(handle, name, std::move(wide), *this, heldDocument_,
                                        lastError_);
  }

  // Opened without emptying it, so that a run waiting for the lock leaves
  // the work file of the run that holds it alone; emptied once it is held.
  // The reparse point itself is opened, never what it leads to, and without
  // sharing its deletion, so that its name leads to it while it is held.
  std::unique_ptr<ByteSink> openWorkFile(const std::string& name) override {
    std::wstring wide;
    if (!wideOf(name, wide)) return nullptr;
    if (isFolder(wide)) {
      lastError_ = msg::kNotRegularFile;
      return nullptr;
    }
    HANDLE handle =
        CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                    OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return failed(GetLastError());
    FILE_ATTRIBUTE_TAG_INFO tag{};
    BY_HANDLE_FILE_INFORMATION info{};
    std::string_view refused;
    if (GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag, sizeof tag) &&
        (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
      refused = tag.ReparseTag == IO_REPARSE_TAG_SYMLINK ? msg::kIsSymbolicLink : kIsReparsePoint;
    } else if (!isRegularFile(handle)) {
      refused = msg::kNotRegularFile;
    } else if (GetFileInformationByHandle(handle, &info) && info.nNumberOfLinks > 1) {
      refused = msg::kHasOtherLinks;
    }
    if (!refused.empty()) {
      CloseHandle(handle);
      lastError_ = refused;
      return nullptr;
    }
    bool noted = false;
    lockWaiting(handle, kWorkFileLock, *this, msg::withName(msg::kWaitingForWorkFile, name), noted);
    auto sink = std::make_unique<HandleSink>(handle, true, false, &lastError_);
    if (!sink->rewind()) return failed(GetLastError());
    return sink;
  }

  // The file is opened by its name below the folder, and what was opened is
  // judged by its final path, which must lie inside the folder's: a link
  // changed meanwhile cannot lead out.
  std::unique_ptr<ByteSource> openFileInside(const std::string& folder,
                                             const std::string& relative) override {
    std::wstring wideFolder, wideRelative;
    if (!wideOf(folder, wideFolder) || !wideOf(relative, wideRelative)) return nullptr;
    if (isRooted(relative)) return leadsOut();
    HANDLE folderHandle = CreateFileW(wideFolder.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (folderHandle == INVALID_HANDLE_VALUE) return failed(GetLastError());
    std::wstring inside = finalPath(folderHandle);
    std::wstring full = wideFolder;
    if (!full.empty() && full.back() != L'\\' && full.back() != L'/') full.push_back(L'\\');
    full += wideRelative;
    HANDLE handle =
        CreateFileW(full.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING, 0, nullptr);
    DWORD error = GetLastError();
    CloseHandle(folderHandle);
    if (handle == INVALID_HANDLE_VALUE) return failed(error);
    std::wstring opened = finalPath(handle);
    if (inside.empty() || inside.back() != L'\\') inside.push_back(L'\\');
    if (!opened.starts_with(inside) || opened.size() == inside.size()) {
      CloseHandle(handle);
      return leadsOut();
    }
    return openedForReading(handle);
  }

  // The printer's own words never reach standard output here.
  std::unique_ptr<ByteSink> openPrinter(bool /*quiet*/) override {
    if (!spooler_.load()) return failed(GetLastError());
    DWORD size = 0;
    spooler_.getDefaultPrinter(nullptr, &size);
    std::wstring printer(size, L'\0');
    if (size == 0 || !spooler_.getDefaultPrinter(printer.data(), &size)) {
      lastError_ = kNoDefaultPrinter;
      return nullptr;
    }
    HANDLE handle = nullptr;
    if (!spooler_.openPrinter(printer.data(), &handle, nullptr)) return failed(GetLastError());
    wchar_t document[] = L"vantorell";
    DOC_INFO_1W info{document, nullptr, const_cast<wchar_t*>(spooler_.documentType(handle))};
    if (spooler_.startDocPrinter(handle, 1, reinterpret_cast<BYTE*>(&info)) != 0) {
      return std::make_unique<PrinterSink>(spooler_, handle, lastError_);
    }
    DWORD error = GetLastError();
    spooler_.closePrinter(handle);
    return failed(error);
  }

  std::unique_ptr<ByteSource> openSerialForReading() override {
    HANDLE handle = CreateFileW(kSerialPort, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return failed(GetLastError());
    return std::make_unique<HandleSource>(handle, true);
  }

  std::unique_ptr<ByteSink> openSerialForWriting() override {
    HANDLE handle = CreateFileW(kSerialPort, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return failed(GetLastError());
    return std::make_unique<HandleSink>(handle, true, false, &lastError_);
  }

  TextWriter& console() override { return console_; }
  TextReader& consoleInput() override { return consoleInput_; }

  void writeError(std::string_view text) override {
    console_.flush();
    errors_.write(text.data(), text.size());
  }

  std::string fileIdentity(const std::string& name) override {
    HANDLE handle = openToLookAt(name);
    if (handle == INVALID_HANDLE_VALUE) return "";
    BY_HANDLE_FILE_INFORMATION info{};
    bool regular = isRegularFile(handle) && GetFileInformationByHandle(handle, &info);
    CloseHandle(handle);
    if (!regular) return "";
    uint64_t index = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    return std::to_string(info.dwVolumeSerialNumber) + ":" + std::to_string(index);
  }

  // The final path of an open handle: links, junctions, "." and ".." all
  // worked out by the system, as the file it opens is named.
  std::string resolvedName(const std::string& name) override {
    HANDLE handle = openToLookAt(name);
    if (handle == INVALID_HANDLE_VALUE) return "";
    std::wstring final = finalPath(handle);
    CloseHandle(handle);
    return utf8Of(final);
  }

  bool isFolderSeparator(char c) override { return c == '/' || c == '\\'; }
  // A name from the root of its drive or share, or on another drive.
  bool isRooted(std::string_view name) override {
    bool drive = name.size() >= 2 && name[1] == ':' &&
                 ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
    return drive || (!name.empty() && isFolderSeparator(name[0]));
  }

  // A folder named by the process and a count, made new (never one that exists).
  std::string makeTemporaryFolder(const std::string& folder) override {
    std::string base = folder.empty() || isFolderSeparator(folder.back()) ? folder : folder + "/";
    base.append(".vantorell-").append(std::to_string(GetCurrentProcessId())).append("-");
    for (int attempt = 0; attempt < 1000; ++attempt) {
      std::string name = base + std::to_string(attempt);
      std::wstring wide;
      if (!wideOf(name, wide)) return "";
      if (CreateDirectoryW(wide.c_str(), nullptr)) return name;
      if (GetLastError() != ERROR_ALREADY_EXISTS) {
        failed(GetLastError());
        return "";
      }
    }
    failed(ERROR_ALREADY_EXISTS);
    return "";
  }

  bool nameTaken(const std::string& name) override {
    std::wstring wide;
    return wideOf(name, wide) && GetFileAttributesW(wide.c_str()) != INVALID_FILE_ATTRIBUTES;
  }

  // Without replace, a name that is taken makes the move fail.
  bool moveFile(const std::string& from, const std::string& to, bool replace) override {
    std::wstring source, target;
    if (!wideOf(from, source) || !wideOf(to, target)) return false;
    if (MoveFileExW(source.c_str(), target.c_str(), replace ? MOVEFILE_REPLACE_EXISTING : 0)) {
      return true;
    }
    failed(GetLastError());
    return false;
  }

  bool removeName(const std::string& name) override {
    std::wstring wide;
    if (!wideOf(name, wide)) return false;
    return DeleteFileW(wide.c_str()) || RemoveDirectoryW(wide.c_str());
  }

  // A console event leaves the temporary folder of a series behind here.
  void removeOnSignal(const std::string& /*folder*/) override {}

  std::string lastError() override { return lastError_; }

  std::optional<std::string> environment(const std::string& name) override {
    std::wstring wide;
    if (!wideOf(name, wide)) return std::nullopt;
    std::wstring value(64, L'\0');
    for (;;) {
      SetLastError(ERROR_SUCCESS);
      DWORD length =
          GetEnvironmentVariableW(wide.c_str(), value.data(), static_cast<DWORD>(value.size()));
      if (length == 0 && GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
      if (length < value.size()) {
        value.resize(length);
        return utf8Of(value);
      }
      value.resize(length);
    }
  }

  // Standard input stays the same handle for the whole run, so it is asked once.
  bool inputIsTerminal() override {
    if (!inputIsTerminal_) inputIsTerminal_ = isConsole(GetStdHandle(STD_INPUT_HANDLE));
    return *inputIsTerminal_;
  }

  TimeOfDay timeOfDay() override {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    return {now.wHour, now.wMinute, now.wSecond, now.wMilliseconds / 10};
  }

 private:
  // A name the system can be handed: without a NUL byte (the system would
  // open the file named by its start) and readable as text.
  bool wideOf(const std::string& name, std::wstring& wide) {
    if (name.find('\0') != std::string::npos) {
      lastError_ = msg::kNameHoldsNul;
      return false;
    }
    wide = wideName(name);
    if (wide.empty() && !name.empty()) {
      lastError_ = kNameNotText;
      return false;
    }
    return true;
  }
  // Read as it was when opened: a file being written meanwhile (an #include
  // of TEMP.FIL) would otherwise be copied until the disk is full.
  // The final path of what handle opened, as a drive's ("C:\\...") or a
  // share's ("\\\\server\\..."); empty when the system gives none.
  static std::wstring finalPath(HANDLE handle) {
    std::wstring final(MAX_PATH, L'\0');
    DWORD length = 0;
    for (;;) {
      length = GetFinalPathNameByHandleW(handle, final.data(), static_cast<DWORD>(final.size()),
                                         FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
      if (length < final.size()) break;
      final.resize(length + 1);
    }
    final.resize(length);
    if (final.starts_with(L"\\\\?\\UNC\\")) {
      final.replace(0, 8, L"\\\\");
    } else if (final.starts_with(L"\\\\?\\")) {
      final.erase(0, 4);
    }
    return final;
  }
  static std::unique_ptr<ByteSource> openedForReading(HANDLE handle) {
    LARGE_INTEGER size{};
    if (GetFileType(handle) == FILE_TYPE_DISK && GetFileSizeEx(handle, &size)) {
      return std::make_unique<HandleSource>(handle, true, static_cast<size_t>(size.QuadPart));
    }
    return std::make_unique<HandleSource>(handle, true);
  }
  // As Linux says it of a name that leads out of its folder.
  std::nullptr_t leadsOut() {
    lastError_ = kLeadsOut;
    return nullptr;
  }
  // A handle that reads nothing of the file or folder name reaches, only what
  // the system knows of it; INVALID_HANDLE_VALUE when there is none.
  HANDLE openToLookAt(const std::string& name) {
    std::wstring wide;
    if (!wideOf(name, wide)) return INVALID_HANDLE_VALUE;
    return CreateFileW(wide.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  }
  // Null, with the system's reason kept for lastError.
  std::nullptr_t failed(DWORD error) {
    lastError_ = reasonOf(error);
    return nullptr;
  }

  static constexpr const wchar_t* kSerialPort = L"\\\\.\\COM1";
  HandleSink* heldDocument_ = nullptr;  // the document that holds documents back, if any
  TextWriter console_;
  TextReader consoleInput_;
  StandardSink errors_;
  Spooler spooler_;
  std::string lastError_;
  std::optional<bool> inputIsTerminal_;
};

}  // namespace

std::unique_ptr<Platform> makeSystemPlatform() {
  openStandardHandles();
  return std::make_unique<WindowsPlatform>();
}

}  // namespace vantorell

#endif  // _WIN32
