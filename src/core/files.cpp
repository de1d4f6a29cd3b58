#include "core/files.h"

#include <algorithm>
#include <array>
#include <utility>

#include "core/messages.h"

namespace vantorell {

namespace {

// Holds what is written in memory while it is small and hands it to the file
// only when synced, once it outgrows the copy, or at the end: a file that is
// emptied and written anew again and again costs no system call until its
// contents are wanted.
class DeferringSink : public ByteSink {
 public:
  DeferringSink(std::unique_ptr<ByteSink> inner, FileCopy& copy, size_t limit)
      : inner_(std::move(inner)), copy_(copy), limit_(limit) {
    copy_.start();
  }
  ~DeferringSink() override { finish(); }
  bool write(const char* data, size_t n) override {
    if (copy_.whole) {
      if (copy_.text.size() + n <= limit_) {
        copy_.append(data, n);
        return true;
      }
      bool handedOn = sync();
      copy_ = FileCopy{};
      synced_ = 0;
      if (!handedOn) return false;
    }
    fileWritten_ = true;
    return inner_->write(data, n);
  }
  bool sync() override {
    if (!copy_.whole || synced_ == copy_.text.size()) return true;
    fileWritten_ = true;
    bool ok = inner_->write(copy_.text.data() + synced_, copy_.text.size() - synced_);
    synced_ = copy_.text.size();
    return ok;
  }
  bool rewind() override {
    copy_.start();
    synced_ = 0;
    if (!fileWritten_) return true;  // the file is still empty
    fileWritten_ = false;
    return inner_->rewind();
  }
  bool finish() override {
    if (finished_) return true;
    finished_ = true;
    bool ok = sync();
    return inner_->finish() && ok;
  }

 private:
  std::unique_ptr<ByteSink> inner_;
  FileCopy& copy_;
  size_t limit_;
  size_t synced_ = 0;         // how much of the copy the file holds
  bool fileWritten_ = false;  // the file holds something since it was last emptied
  bool finished_ = false;
};

// Takes every byte and keeps none: under --check the document and the work
// file go here, the work file's text staying whole in its copy.
class DiscardingSink : public ByteSink {
 public:
  bool write(const char* /*data*/, size_t /*n*/) override { return true; }
  bool rewind() override { return true; }
};

class CopyingSource : public ByteSource {
 public:
  CopyingSource(std::unique_ptr<ByteSource> inner, FileCopy& copy, size_t limit)
      : inner_(std::move(inner)), copy_(copy), limit_(limit) {
    copy_.start();
  }
  size_t read(char* buffer, size_t n) override {
    size_t count = inner_->read(buffer, n);
    copy_.add(buffer, count, limit_);
    return count;
  }

 private:
  std::unique_ptr<ByteSource> inner_;
  FileCopy& copy_;
  size_t limit_;
};

}  // namespace

namespace {

// What a run holds back for its kept outputs reaches the files before any
// file is opened by name, so that whatever is opened sees all that was written.
void syncKeptFiles(const FileAccess& files) {
  KeptFiles& kept = files.kept;
  if (kept.document && !kept.document.sync()) files.reporter.fatal(msg::kCannotWriteOutput);
  if (kept.workFile && !kept.workFile.sync()) files.reporter.fatal(msg::kCannotWriteWorkFile);
}

// Under --codepage files hold UTF-8, but for the work file, which holds the
// code page's bytes as it would under DOS.
bool holdsUtf8(const FileAccess& files, std::string_view mapped) {
  return files.codePage != nullptr && mapped != files.workFileName;
}

InputFile openReader(const FileAccess& files, std::string_view mapped,
                     std::unique_ptr<ByteSource> source) {
  if (!holdsUtf8(files, mapped)) return InputFile(std::make_unique<TextReader>(std::move(source)));
  return InputFile(openDecodingReader(*files.codePage, std::move(source)), files.codePage,
                   &files.reporter);
}

}  // namespace

bool OutputFile::close() {
  if (writer_ == nullptr) return true;
  // A document whose last writes fail loses the one they belonged to.
  if (cuttable_ != nullptr && !writer_->flush()) cuttable_->cutBack();
  bool ok = owned_ ? owned_->close() : writer_->flush();
  owned_.reset();
  writer_ = nullptr;
  cuttable_ = nullptr;
  return ok;
}

void OutputFile::markEnd() {
  if (cuttable_ == nullptr) return;
  // The sink keeps a finished document whole whatever ends the program
  // (see Platform); one whose bytes did not all reach it is not finished.
  if (!writer_->flush()) return;
  cuttable_->markEnd();
}

void OutputFile::cutBack() {
  if (cuttable_ != nullptr) cuttable_->cutBack();
}

std::string_view mapDeviceName(std::string_view name) {
  // Each comparison sees the name that the ones before it have left.
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 8> kDevices{{
      {"CON:", "CON"},
      {"con:", "CON"},
      {"LST:", "PRN"},
      {"lst:", "PRN"},
      {"PRN:", "PRN"},
      {"prn:", "PRN"},
      {"AUX:", "AUX"},
      {"aux:", "AUX"},
  }};
  std::string_view mapped = name;
  for (const auto& [spelling, device] : kDevices) {
    if (mapped == spelling) mapped = device;
  }
  return mapped;
}

namespace {

// Keeps, for the Fatal report that may follow, what failed to open and why.
void noteFailedOpen(const FileAccess& files, std::string_view pattern, std::string_view name,
                    std::string_view reason) {
  files.kept.failedOpen = msg::withName(pattern, name).append(reason);
}

// A file confined to a folder: the folder and the path inside it.
struct Confined {
  std::string folder;
  std::string relative;
};

// Opens name as openNamedInput does; with inside given, the file is opened
// only inside that folder.
InputFile openInput(const FileAccess& files, std::string_view name, FileCopy* copy,
                    size_t copyLimit, const Confined* inside) {
  const std::string mapped(mapDeviceName(name));
  Platform& os = files.os;
  if (mapped == "CON") return InputFile(os.consoleInput(), files.codePage, &files.reporter);
  std::unique_ptr<ByteSource> source;
  if (mapped == "AUX") {
    source = os.openSerialForReading();
  } else if (mapped != "PRN") {  // the printer cannot be read
    syncKeptFiles(files);
    source = inside ? os.openFileInside(inside->folder, inside->relative)
                    : os.openFileForReading(mapped);
  }
  if (!source) {
    bool workFile = name == files.workFileName;
    noteFailedOpen(files, workFile ? msg::kWhyCannotReadWorkFile : msg::kWhyCannotOpenInput, name,
                   mapped == "PRN" ? std::string(msg::kPrinterCannotBeRead) : os.lastError());
    return {};
  }
  if (copy != nullptr)
    source = std::make_unique<CopyingSource>(std::move(source), *copy, copyLimit);
  return openReader(files, mapped, std::move(source));
}

}  // namespace

InputFile openNamedInput(const FileAccess& files, std::string_view name, FileCopy* copy,
                         size_t copyLimit) {
  return openInput(files, name, copy, copyLimit, nullptr);
}

InputFile openTextInput(std::string_view text) {
  return InputFile(std::make_unique<TextReader>(std::make_unique<ViewSource>(text)));
}

std::string_view FileCopy::decodedText() {
  if (!decodedKnown_) {
    decodedKnown_ = true;
    // Only a text that decoding changes is decoded into a copy of its own.
    decodedIsText_ = text.find('\r') == std::string::npos && text.find('\x1a') == std::string::npos;
    if (!decodedIsText_) {
      decoded_.assign(text);
      bool ctrlZ = false;
      decoded_.resize(decodeDosText(decoded_.data(), decoded_.size(), ctrlZ));
    }
  }
  if (decodedIsText_) return text;
  return decoded_;
}

InputFile CopyReader::open(std::string_view text) {
  if (!reader_) {
    reader_ =
        std::make_unique<TextReader>(std::make_unique<ViewSource>(), TextReader::LineEnds::AsRead);
  }
  reader_->restartOn(text);  // the text is at hand: what is buffered is all of it
  return InputFile(*reader_);
}

namespace {

// The document (cut back when the run ends in the middle of it), the work
// file or a message device.
enum class Output { Document, WorkFile, Message };

OutputFile openOutput(const FileAccess& files, std::string_view name, Output output, FileCopy* copy,
                      size_t copyLimit, bool unreachable = false) {
  if (files.writesNothing && output != Output::Message) {
    std::unique_ptr<ByteSink> sink = std::make_unique<DiscardingSink>();
    if (copy != nullptr) sink = std::make_unique<DeferringSink>(std::move(sink), *copy, copyLimit);
    return OutputFile(std::make_unique<TextWriter>(std::move(sink)));
  }
  const std::string mapped(mapDeviceName(name));
  Platform& os = files.os;
  if (mapped == "CON") return OutputFile(os.console());
  std::unique_ptr<ByteSink> sink;
  if (mapped == "PRN") {
    sink = os.openPrinter(files.quiet);
  } else if (mapped == "AUX") {
    sink = os.openSerialForWriting();
  } else if (unreachable) {
    sink = os.openFileForWriting(mapped, true);
  } else {
    syncKeptFiles(files);
    sink =
        output == Output::WorkFile ? os.openWorkFile(mapped) : os.openFileForWriting(mapped, true);
    // A template that the run itself writes to must be read afresh every time.
    TemplateCache& cache = files.kept.templateCache;
    // The copy itself goes when the next pass opens the template, since a
    // pass may still be reading it now.
    if (sink && !cache.identity.empty() && os.fileIdentity(mapped) == cache.identity) {
      cache.writtenTo = true;
    }
  }
  if (!sink) {
    bool workFile = output == Output::WorkFile;
    noteFailedOpen(files, workFile ? msg::kWhyCannotCreateWorkFile : msg::kWhyCannotOpenOutput,
                   name, os.lastError());
    return {};
  }
  ByteSink* cuttable = output == Output::Document && sink->markEnd() ? sink.get() : nullptr;
  if (holdsUtf8(files, mapped))
    sink = std::make_unique<EncodingSink>(*files.codePage, std::move(sink));
  if (copy != nullptr) sink = std::make_unique<DeferringSink>(std::move(sink), *copy, copyLimit);
  return OutputFile(std::make_unique<TextWriter>(std::move(sink)), cuttable);
}

}  // namespace

OutputFile openNamedOutput(const FileAccess& files, std::string_view name, OpenMode mode,
                           FileCopy* copy, size_t copyLimit) {
  return openOutput(files, name, mode == OpenMode::Write ? Output::WorkFile : Output::Document,
                    copy, copyLimit, mode == OpenMode::AppendNew);
}

void sendToMessageDevice(const FileAccess& files, std::string_view device,
                         std::string_view message) {
  if (files.writesNothing && mapDeviceName(device) != "CON") return;  // under --check
  if (mapDeviceName(device) == "PRN") {
    OutputFile& printer = files.kept.messagePrinter;
    if (!printer) printer = openOutput(files, device, Output::Message, nullptr, 0);
    if (!printer) return;
    printer.write(message);
    printer.flush();
    return;
  }
  OutputFile opened = openOutput(files, device, Output::Message, nullptr, 0);
  if (!opened) return;
  opened.write(message);
  opened.close();
}

namespace {

bool isInside(Platform& os, std::string_view folder, std::string_view name) {
  if (!name.starts_with(folder) || name.size() <= folder.size()) return false;
  return (!folder.empty() && os.isFolderSeparator(folder.back())) ||
         os.isFolderSeparator(name[folder.size()]);
}

bool climbsOut(Platform& os, std::string_view name) {
  for (size_t start = 0; start <= name.size();) {
    size_t end = start;
    while (end < name.size() && !os.isFolderSeparator(name[end])) ++end;
    if (name.substr(start, end - start) == "..") return true;
    start = end + 1;
  }
  return false;
}

}  // namespace

InputFile openConfinedInput(const FileAccess& files, std::string_view templateName,
                            std::string_view name, bool& refused) {
  refused = false;
  const std::string mapped(mapDeviceName(name));
  if (mapped == "CON") return openNamedInput(files, name);
  Platform& os = files.os;
  refused = mapped == "PRN" || mapped == "AUX" || os.isRooted(mapped) || climbsOut(os, mapped);
  if (refused) return {};
  // A template typed at the console (or read from a device) has no folder.
  const std::string_view device = mapDeviceName(templateName);
  refused = device == "CON" || device == "PRN" || device == "AUX";
  if (refused) return {};
  size_t folderEnd = templateName.size();
  while (folderEnd > 0 && !os.isFolderSeparator(templateName[folderEnd - 1])) --folderEnd;
  std::string folder = folderEnd == 0 ? "." : std::string(templateName.substr(0, folderEnd));
  std::string resolved = os.resolvedName(mapped);
  if (resolved.empty()) return {};  // no such file
  std::string resolvedFolder = os.resolvedName(folder);
  refused = resolvedFolder.empty() || !isInside(os, resolvedFolder, resolved);
  if (refused) return {};
  // The path found inside the folder is opened from the folder, confined to
  // it, so that a link changed in between cannot lead out.
  const size_t cut = resolvedFolder.size() + (os.isFolderSeparator(resolvedFolder.back()) ? 0 : 1);
  const Confined inside{resolvedFolder, resolved.substr(cut)};
  return openInput(files, resolved, nullptr, 0, &inside);
}

}  // namespace vantorell
