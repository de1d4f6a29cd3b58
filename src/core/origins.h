// Where the lines of the work file came from (the template, included files,
// #repeat copies), recorded by pass 1 so that later reports can name them.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "core/limits.h"

namespace vantorell {

// A line of a file, counted from 1; an empty file name when nothing is known.
// column: of the field being processed, in characters from 1 in the line as
// the work file holds it; 0 outside a field.
struct Origin {
  std::string_view file;
  int64_t line = 0;
  int64_t column = 0;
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
    bool operator==(const Place&) const = default;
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

  // A piece of the current line was written as it was read; when it ends
  // with the line end, the next line follows.
  void wroteLine(std::string_view text) {
    wrote(text);
    if (text.ends_with('\n')) nextLine();
  }

  // text was written to the work file, all of it made from the current line.
  void wrote(std::string_view text) {
    // Most often it reads back as one piece of its own, ending with its line
    // end, and goes on with the last run.
    if (offset_ == 0 && !heldReturn_ && !text.empty() && text.size() <= kMaxLineRead &&
        text.back() == '\n' && std::memchr(text.data(), '\n', text.size() - 1) == nullptr) {
      addPieces(1, place_, 0);
      lastEndsLine_ = true;
    } else {
      follow(text, false);
    }
  }
  // text, complete lines copied unchanged from the current line on, was
  // written to the work file; reads make pieces pieces of its lines lines.
  // The reading goes on at the line after them.
  void copied(std::string_view text, size_t pieces, size_t lines);

  // Where the next character written to the work file will stand as the
  // later passes read it: its piece, and when that piece is already begun,
  // how many characters it holds and the column they reach (tabs at stops of 8).
  struct WorkPlace {
    int64_t piece = 0;
    size_t length = 0;
    int32_t column = 0;
  };
  WorkPlace nextWritten() const {
    if (offset_ == 0 && !heldReturn_) return WorkPlace{pieces_, 0, 0};
    return nextWrittenInOpenLine();
  }
  // The work file's last line has no line end yet (also one that filled a
  // piece exactly).
  bool lineOpen() const { return !lastEndsLine_; }

  // How many runs and names the log holds, for the tests of its size.
  size_t runCount() const { return runs_.size(); }
  size_t nameCount() const { return names_.size(); }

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
  // nextWritten when the last line written has no line end yet.
  WorkPlace nextWrittenInOpenLine() const;
  // Takes count pieces made from place on, each from the line step after
  // the one before; most often they go on with the last run.
  void addPieces(int64_t count, Place place, int32_t step) {
    if (place == next_ && !runs_.empty() && (count == 1 || step == runs_.back().step)) {
      pieces_ += count;
      next_.line += runs_.back().step * count;
    } else {
      addRun(count, place, step);
    }
  }
  // addPieces where the pieces do not go on with the last run as they are.
  void addRun(int64_t count, Place place, int32_t step);
  // Takes n characters of the work file as they read back; endsLine when the
  // last of them is a line end. Returns how many pieces they begin.
  int64_t take(size_t n, bool endsLine);
  // Takes bytes, the end of a text that leaves its piece open, into the
  // column of that piece; continues when they go on with the piece open before.
  void followColumn(std::string_view bytes, bool continues);
  // Takes text that the current place made, a line at a time; with
  // advancing, each line end moves the place to the next line.
  void follow(std::string_view text, bool advancing);

  // The names of the files entered; a name is looked for among the last few
  // only, so that entering a file costs a bounded time.
  std::vector<std::string> names_;
  std::vector<Run> runs_;
  Place place_;
  Place next_;          // the place of a piece that would go on with the last run
  int64_t pieces_ = 0;  // pieces begun in the work file so far
  size_t offset_ = 0;   // characters in the piece being written; 0 when none is begun
  int32_t column_ = 0;  // the column those characters reach
  // A CR that ended a text: it reads back only if no LF follows it.
  bool heldReturn_ = false;
  bool lastEndsLine_ = true;  // the work file is empty or ends with a line end
  Place heldPlace_;
};

// Holds pass 1 in the file named name while it lives: #include reads its
// lines under this, and the including line's place comes back after.
class IncludedFile {
 public:
  IncludedFile(OriginLog& log, std::string_view name);
  ~IncludedFile();
  IncludedFile(const IncludedFile&) = delete;
  IncludedFile& operator=(const IncludedFile&) = delete;

  // The line being read has ended: the next one follows.
  void nextLine() { log_.nextLine(); }

 private:
  OriginLog& log_;
  OriginLog::Place back_;
};

}  // namespace vantorell
