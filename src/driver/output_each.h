// --output-each: each document of a series goes to a file of its own, named
// by a pattern. Every document is written under a temporary name in a
// folder of the series' own and the files get their names together at the
// end of the series, so that a name that is taken, or one that two documents
// would share, ends the run before any file has its name or is replaced.
#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

#include "driver/output_pattern.h"

namespace vantorell {

class Platform;
struct Session;

class OutputSeries {
 public:
  // pattern is in the run's bytes (the code page's, under --codepage);
  // with replace, files that have the names already are replaced; without
  // writes (--check) the names are checked as in a run that writes, but no
  // folder or file is made and none gets a name.
  OutputSeries(OutputPattern pattern, bool replace, bool writes);

  // The pattern names files by answers, which the document runs must keep.
  bool usesAnswers() const { return pattern_.usesAnswers(); }
  // The name the current document gets, for a report about its file; before
  // it is named, the name its file is written under.
  const std::string& documentName(const std::string& writtenAs) const {
    return documents_.empty() || documents_.back().name.empty() ? writtenAs
                                                                : documents_.back().name;
  }

  // Makes the temporary folder; a Fatal report when it cannot be made.
  void start(Session& s);
  // Makes the output of the next document its temporary file.
  void beginDocument(Session& s);
  // Once pass 1 has taken the document's answers: its name, a Fatal report
  // when the name is taken (without replace), or given to an earlier document.
  void nameDocument(Session& s);
  // Closes the document's file; a Fatal report when it cannot be written.
  void endDocument(Session& s);
  // Gives every file its name and removes the temporary folder.
  void finish(Session& s);
  // After a Fatal report, with every file closed: removes the files that
  // have not got their names, and the temporary folder.
  void abandon(Platform& os);

 private:
  struct Document {
    std::string temporaryName;
    std::string name;   // with the folder; empty until the document is named
    size_t record = 0;  // the answers file's record, or the document's number without one
  };
  // The Fatal report "Cannot open output file " with the reason why.
  [[noreturn]] void refuseName(Session& s, const std::string& name, const std::string& why);
  // Under replace: the Fatal report when name is a file the run reads or
  // works in (the template, the answers file, the work file).
  void refuseRunsOwnFile(Session& s, const std::string& name);
  // How a record (or document) is named in a report.
  std::string describe(const Session& s, size_t record) const;

  OutputPattern pattern_;
  bool replace_;
  bool writes_;
  std::string temporaryFolder_;  // empty until made
  std::vector<Document> documents_;
  std::unordered_map<std::string, size_t> named_;  // each name given, and its document
  size_t moved_ = 0;                               // the documents that have their names
};

}  // namespace vantorell
