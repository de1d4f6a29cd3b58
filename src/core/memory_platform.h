// An in-memory world for tests and fuzzers: files live in a map, standard
// input is a string, and everything written to the console, to standard
// error, to the printer and to the serial port is kept for inspection.
#pragma once

#include <map>
#include <set>
#include <string>

#include "core/platform.h"

namespace vantorell {

class MemoryPlatform : public Platform {
 public:
  explicit MemoryPlatform(std::string standardInput = "");

  std::map<std::string, std::string> files;
  std::set<std::string> unwritable;  // names that cannot be opened for writing
  // Bytes that may still be written to files before the "disk" is full;
  // negative means no limit.
  long long diskSpace = -1;
  TimeOfDay clock;
  std::map<std::string, std::string> variables;  // the environment
  bool terminalInput = false;                    // standard input is a terminal

  std::string consoleText() const;  // what was written to standard output
  std::string errorText;
  std::string printed;  // what the printer received
  std::string serialOut;
  std::string serialIn;

  std::unique_ptr<ByteSource> openFileForReading(const std::string& name) override;
  std::unique_ptr<ByteSink> openFileForWriting(const std::string& name, bool append) override;
  std::unique_ptr<ByteSink> openWorkFile(const std::string& name) override;
  // The file of folder/relative, when its name resolves inside folder.
  std::unique_ptr<ByteSource> openFileInside(const std::string& folder,
                                             const std::string& relative) override;
  std::unique_ptr<ByteSink> openPrinter(bool quiet) override;
  std::unique_ptr<ByteSource> openSerialForReading() override;
  std::unique_ptr<ByteSink> openSerialForWriting() override;
  TextWriter& console() override { return console_; }
  TextReader& consoleInput() override { return consoleInput_; }
  void writeError(std::string_view text) override;
  TimeOfDay timeOfDay() override { return clock; }
  std::optional<std::string> environment(const std::string& name) override {
    auto found = variables.find(name);
    if (found == variables.end()) return std::nullopt;
    return found->second;
  }
  bool inputIsTerminal() override { return terminalInput; }
  std::string fileIdentity(const std::string& name) override {
    return files.count(name) != 0 ? name : "";
  }
  // Names are resolved as they read: "/" (the folder of all the files, as
  // which a name read may also begin) before the name with its "." and ".."
  // parts worked out; a folder exists when a file's name starts with it.
  std::string resolvedName(const std::string& name) override;
  // Folders exist as the starts of the files' names: a temporary folder is
  // only a name, "folder/.vantorell-N" with N new for each.
  std::string makeTemporaryFolder(const std::string& folder) override;
  bool nameTaken(const std::string& name) override;
  bool moveFile(const std::string& from, const std::string& to, bool replace) override;
  bool removeName(const std::string& name) override;
  void removeOnSignal(const std::string& /*folder*/) override {}  // no signal ends it
  std::string lastError() override { return lastError_; }

 private:
  std::string lastError_;
  int temporaryFolders_ = 0;
  std::string consoleOut_;
  TextWriter console_;
  TextReader consoleInput_;
};

}  // namespace vantorell
