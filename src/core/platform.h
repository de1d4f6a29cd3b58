// The one place where Vantorell meets the operating system: files, the
// console, the printer spooler, the serial port and the clock. Everything
// else goes through a Platform, so tests and fuzzers can hand the program an
// in-memory world instead (memory_platform.h); the real one is in
// system_platform.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/text_io.h"

namespace vantorell {

struct TimeOfDay {
  int hours = 0;
  int minutes = 0;
  int seconds = 0;
  int hundredths = 0;
};

class Platform {
 public:
  virtual ~Platform() = default;

  // Ordinary files. Null when the file cannot be opened.
  virtual std::unique_ptr<ByteSource> openFileForReading(const std::string& name) = 0;
  virtual std::unique_ptr<ByteSink> openFileForWriting(const std::string& name, bool append) = 0;
  // A file opened for appending is, once marked (ByteSink::markEnd), a
  // document: each document goes in as one piece that no other run of the
  // program interleaves (a run that waits for it says so once on standard
  // error); finished documents may be held back in memory, but reach the
  // file when the sink is synced or finished, before the program waits for
  // input, the console or a lock, and before an ending signal ends it; a
  // write fails when the name no longer leads to the file after a wait, or
  // at the end; and a cut-back removes only bytes the run wrote itself.
  //
  // The work file, emptied: a regular file of one link, never reached
  // through a symbolic link and opened without blocking; held against other
  // runs until it is finished, even when its name is unlinked meanwhile
  // (waiting, with a note on standard error that names the holder when it
  // is another user's, while another run holds it);
  // read again by its name, it is read as held. Null when it cannot be opened.
  virtual std::unique_ptr<ByteSink> openWorkFile(const std::string& name) = 0;
  // Opens the file at relative, a path inside folder, for reading, with no
  // part of the path leading out of folder ("..", an absolute name, a
  // symbolic link that points out), whatever is changed in the folder while
  // it is opened. Null when it cannot be opened or leads out.
  virtual std::unique_ptr<ByteSource> openFileInside(const std::string& folder,
                                                     const std::string& relative) = 0;
  // The printer: hands what is written to the print spooler; quiet: what the
  // spooler itself says on standard output ("request id is ...") is dropped.
  virtual std::unique_ptr<ByteSink> openPrinter(bool quiet) = 0;
  // The first serial port.
  virtual std::unique_ptr<ByteSource> openSerialForReading() = 0;
  virtual std::unique_ptr<ByteSink> openSerialForWriting() = 0;

  // Console text (standard output), console line input (standard input), and
  // error reports (standard error, console output flushed first).
  virtual TextWriter& console() = 0;
  virtual TextReader& consoleInput() = 0;
  virtual void writeError(std::string_view text) = 0;

  virtual TimeOfDay timeOfDay() = 0;
  // The value of an environment variable, or nothing when it is not set.
  virtual std::optional<std::string> environment(const std::string& name) = 0;
  // True when standard input is a terminal, where a person types the answers.
  virtual bool inputIsTerminal() = 0;

  // What tells an ordinary file apart from every other one whatever name
  // reaches it; empty for a name that reaches no ordinary file.
  virtual std::string fileIdentity(const std::string& name) = 0;
  // The absolute name, free of symbolic links, "." and "..", of an existing
  // file or folder; empty when name reaches none.
  virtual std::string resolvedName(const std::string& name) = 0;

  // The files of an output series, written under names of their own and
  // given theirs at its end. makeTemporaryFolder makes a new folder inside
  // folder ("" is the current one) that no other run uses, and gives its name;
  // empty when it cannot be made.
  virtual std::string makeTemporaryFolder(const std::string& folder) = 0;
  // True when name is taken, by anything: a file, a folder, a link (even one
  // that leads nowhere).
  virtual bool nameTaken(const std::string& name) = 0;
  // Gives the file from the name to; without replace this fails when to is
  // taken, with it what had the name goes.
  virtual bool moveFile(const std::string& from, const std::string& to, bool replace) = 0;
  // Removes a file or an empty folder.
  virtual bool removeName(const std::string& name) = 0;
  // A signal that ends the program removes the folder named (and the files
  // in it, which hold no folder) once the output is cut back; "": none.
  virtual void removeOnSignal(const std::string& folder) = 0;

  // How names are written: whether c separates a name's folders ('/'; on
  // Windows '\\' too), and whether a name starts from a root rather than from
  // the current folder ("/x"; on Windows also "\\x", "C:x" and "C:\\x").
  virtual bool isFolderSeparator(char c) { return c == '/'; }
  virtual bool isRooted(std::string_view name) { return name.starts_with('/'); }

  // Why the last open, write or close that failed did so, in the system's
  // words ("No space left on device").
  virtual std::string lastError() = 0;
};

// The real operating system.
std::unique_ptr<Platform> makeSystemPlatform();

}  // namespace vantorell
