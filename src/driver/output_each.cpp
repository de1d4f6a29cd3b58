/*
 * Takes a series of documents from temporary files to their final names. The calls go start, then
 * beginDocument, nameDocument and endDocument for each document, then finish, or abandon after a
 * Fatal report. Along the way documents_ holds both names of every document, named_ finds a name
 * given twice, and moved_ tells how far the renaming came, so that finish and abandon agree on
 * which temporary files are left.
 */
#include "driver/output_each.h"

#include <utility>

#include "core/messages.h"
#include "core/report.h"
#include "driver/passes.h"
#include "session.h"

namespace vantorell {

namespace {

// The longest file name (a folder's entry) that the system takes.
constexpr size_t kLongestFileName = 255;

}  // namespace

OutputSeries::OutputSeries(OutputPattern pattern, bool replace, bool writes)
    : pattern_(std::move(pattern)), replace_(replace), writes_(writes) {}

// Does not return, and the callers lean on that: nameDocument, for one, reads *fileName right
// after refusing an empty one.
void OutputSeries::refuseName(Session& s, const std::string& name, const std::string& why) {
  s.program.kept.failedOpen = msg::withName(msg::kWhyCannotOpenOutput, name).append(why);
  reportFatal(s, msg::kCannotOpenOutput);
}

// With an answers file, record 4 reads "record 4 (row 5)"; without one it reads "document 4".
std::string OutputSeries::describe(const Session& s, size_t record) const {
  if (s.program.options.answersFile.empty()) return "document " + std::to_string(record);
  return "record " + std::to_string(record) + " (row " + std::to_string(record + 1) + ")";
}

void OutputSeries::start(Session& s) {
  if (!writes_) {
    // The documents go nowhere; the folder must still be one.
    if (!pattern_.folder.empty() && !s.platform.nameTaken(pattern_.folder)) {
      refuseName(s, pattern_.folder,
                 "no folder for the files can be made there: " + std::string("no such folder"));
    }
    return;
  }
  temporaryFolder_ = s.platform.makeTemporaryFolder(pattern_.folder);
  if (temporaryFolder_.empty()) {
    refuseName(s, pattern_.folder.empty() ? "." : pattern_.folder,
               "no folder for the files can be made there: " + s.platform.lastError());
  }
  // The folder stays registered until finish or abandon passes an empty name.
  s.platform.removeOnSignal(temporaryFolder_);
}

void OutputSeries::beginDocument(Session& s) {
  const bool fromFile = !s.program.options.answersFile.empty();
  Document& document = documents_.emplace_back();
  // The document is already in the list here, so without an answers file the first one gets 1.
  document.record = fromFile ? s.program.answers.row : documents_.size();
  // Under --check the output is opened nowhere, whatever its name.
  document.temporaryName = writes_ ? temporaryFolder_ + "/" + std::to_string(documents_.size())
                                   : pattern_.folder + "{n}";
  s.program.names.outputName = document.temporaryName;
  // An answer left from the document before would otherwise be found by composeFileName and hide
  // that this one took none.
  s.program.answersTaken.clear();
  // Makes openPassFiles open the output as new, which it does only when no document is open, so
  // endDocument must have closed the one before.
  s.program.names.outputIsNew = true;
}

void OutputSeries::nameDocument(Session& s) {
  Document& document = documents_.back();
  std::string missing;
  // Where '\\' separates folders too, the names are Windows names.
  const std::string_view alsoUnsafe = s.platform.isFolderSeparator('\\') ? kWindowsUnsafe : "";
  std::optional<std::string> fileName =
      composeFileName(pattern_, documents_.size(), s.program.answersTaken, missing, alsoUnsafe);
  if (!fileName) {
    refuseName(s, pattern_.folder + "{" + missing + "}",
               "the document of " + describe(s, document.record) + " asks no #input " + missing);
  }
  const std::string name = pattern_.folder + *fileName;
  if (fileName->size() > kLongestFileName) {
    refuseName(s, name, "longer than " + std::to_string(kLongestFileName) + " bytes");
  }
  // Two answers can differ and still give one name: under {NAME}, "a/b" and "a_b" both become
  // "a_b". emplace keeps the first entry, so given->second is the index of the earlier document.
  auto [given, isNew] = named_.emplace(name, documents_.size() - 1);
  if (!isNew) {
    refuseName(s, name,
               describe(s, documents_[given->second].record) + " and " +
                   describe(s, document.record) + " would both be written to it");
  }
  if (!replace_ && s.platform.nameTaken(name)) {
    refuseName(s, name, "it exists; --force replaces it");
  }
  if (replace_) refuseRunsOwnFile(s, name);
  // Set only after every check, so a report about a refused name still finds the temporary one in
  // documentName.
  document.name = name;
}

void OutputSeries::refuseRunsOwnFile(Session& s, const std::string& name) {
  // Files are matched by identity, since one file can be reached by differently written paths.
  const std::string identity = s.platform.fileIdentity(name);
  if (identity.empty()) return;
  const std::pair<const std::string*, const char*> ownFiles[] = {
      {&s.program.names.inputName, "the template"},
      {&s.program.options.answersFile, "the answers file"},
      {&s.program.names.workFileName, "the work file"},
  };
  for (const auto& [own, what] : ownFiles) {
    if (!own->empty() && s.platform.fileIdentity(*own) == identity) {
      refuseName(s, name,
                 std::string("it is ") + what + " of this run, which --force does not replace");
    }
  }
}

void OutputSeries::endDocument(Session& s) {
  closeDocument(s);
}

void OutputSeries::finish(Session& s) {
  if (!writes_) return;
  // Every document is whole now: a signal while they get their names leaves
  // the rest in the temporary folder.
  s.platform.removeOnSignal("");
  // moved_ is a member so that it outlives a failed move. If the third of five moves fails, it
  // stays at 2, and abandon removes the temporary files at indexes 2 to 4 while the first two
  // documents keep their names.
  for (; moved_ < documents_.size(); ++moved_) {
    const Document& document = documents_[moved_];
    if (!s.platform.moveFile(document.temporaryName, document.name, replace_)) {
      refuseName(s, document.name, s.platform.lastError());
    }
  }
  s.platform.removeName(temporaryFolder_);
  temporaryFolder_.clear();
}

// Without a temporary folder, as under --check or after finish, nothing is left to remove.
// Otherwise the files go first, then the folder that held them.
void OutputSeries::abandon(Platform& os) {
  if (temporaryFolder_.empty()) return;
  os.removeOnSignal("");
  for (size_t i = moved_; i < documents_.size(); ++i) os.removeName(documents_[i].temporaryName);
  os.removeName(temporaryFolder_);
  temporaryFolder_.clear();
}

}  // namespace vantorell
