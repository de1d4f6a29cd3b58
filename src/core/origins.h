// Where the lines of the work file came from: the template's own lines, the
// lines of included files, the copies of a #repeat line. Pass 1 records it
// as it writes the work file, in runs of pieces from one file, so that a
// report of a later pass can name the file and line its text came from.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vantorell {

struct Session;

// A line of a file, counted from 1; an empty file name when nothing is known.
struct Origin {
  std::string_view file;
  int64_t line = 0;
};

// The pieces of the work file, numbered from 0 as the passes after pass 1
// read them (at most kMaxLineRead characters, ending after a line end), each
// mapped to the line it was made from.
class OriginLog {
 public:
  // A line of one of the files that the log names.
  struct Place {
    int32_t file = -1;
    int64_t line = 0;
  };

  // Starts afresh for a pass 1 that reads the template named templateName.
  void start(std::string_view templateName);

  // The line that pass 1 is reading now.
  Origin current() const { return originOf(place_); }
  // The line that the work-file piece numbered piece was made from.
  Origin ofPiece(int64_t piece) const;

  // The reading goes on at the first line of the file named name; the
  // place returned is where it was, for leaveFile.
  Place enterFile(std::string_view name);
  void leaveFile(Place back) { place_ = back; }
  // The current line has been read to its end; the next one follows.
  void nextLine() { ++place_.line; }

  // text was written to the work file, all of it made from the current line.
  void wrote(std::string_view text);
  // text, complete lines copied unchanged from the current line on, was
  // written to the work file; pieces is how many pieces reads make of them.
  // The reading goes on at the line after them.
  void copied(std::string_view text, size_t pieces);

  // How many runs the log holds, for the tests of its size.
  size_t runCount() const { return runs_.size(); }

 private:
  // Pieces numbered from firstPiece on, piece firstPiece + j made from line
  // firstLine + j * step, up to the next run's first piece.
  struct Run {
    int64_t firstPiece;
    int64_t firstLine;
    int32_t file;
    int32_t step;  // 1 for lines copied one for one, 0 for one line in many pieces
  };

  Origin originOf(Place place) const;
  void addPieces(int64_t count, Place place, int32_t step);
  // Takes n characters of the work file as they read back; endsLine when the
  // last of them is a line end. Returns how many pieces they begin.
  int64_t take(size_t n, bool endsLine);
  // Takes text that the current place made, a line at a time; with
  // advancing, each line end moves the place to the next line.
  void follow(std::string_view text, bool advancing);

  std::deque<std::string> names_;  // a deque, so that the index's views stay valid
  std::unordered_map<std::string_view, int32_t> index_;
  std::vector<Run> runs_;
  Place place_;
  int64_t pieces_ = 0;  // pieces begun in the work file so far
  size_t offset_ = 0;   // characters in the piece being written; 0 when none is begun
  // A CR that ended a text: it reads back only if no LF follows it.
  bool heldReturn_ = false;
  Place heldPlace_;
};

// Holds pass 1 in the file named name while it lives: #include reads its
// lines under this, and the including line's place comes back after.
class IncludedFile {
 public:
  IncludedFile(Session& s, std::string_view name);
  ~IncludedFile();
  IncludedFile(const IncludedFile&) = delete;
  IncludedFile& operator=(const IncludedFile&) = delete;

  // The line being read has ended: the next one follows.
  void nextLine() { log_.nextLine(); }

 private:
  OriginLog& log_;
  OriginLog::Place back_;
};

// In pass 1: text was written to the work file from the line being read;
// endsLine when the piece read ended the line, so the next line follows.
void recordWrittenLine(Session& s, std::string_view text, bool endsLine);
// In pass 1: the complete lines text, in pieces pieces, were copied to the
// work file unchanged from the template line being read on.
void recordCopiedLines(Session& s, std::string_view text, size_t pieces);

// Where the line being worked came from: the reading place in pass 1, the
// work-file line's origin in the later passes.
Origin currentOrigin(Session& s);

}  // namespace vantorell
