#include "core/origins.h"

#include <algorithm>

#include "core/scan.h"

namespace vantorell {

void OriginLog::start(std::string_view templateName) {
  names_.resize(1);  // keeps the storage of the run before
  names_[0].assign(templateName);
  runs_.clear();
  place_ = Place{0, 1};
  next_ = Place{};
  pieces_ = 0;
  offset_ = 0;
  column_ = 0;
  heldReturn_ = false;
  lastEndsLine_ = true;
}

OriginLog::Place OriginLog::enterFile(std::string_view name) {
  Place back = place_;
  // The files met last are named once: a file included over and over, or
  // two in turn, costs no more names.
  constexpr size_t kNamesLookedAt = 8;
  size_t file = names_.size();
  for (size_t i = names_.size(); i > 0 && i + kNamesLookedAt > names_.size(); --i) {
    if (names_[i - 1] == name) {
      file = i - 1;
      break;
    }
  }
  if (file == names_.size()) names_.emplace_back(name);
  place_ = Place{static_cast<int32_t>(file), 1};
  return back;
}

Origin OriginLog::originOf(Place place) const {
  if (place.file < 0 || static_cast<size_t>(place.file) >= names_.size()) return {};
  return Origin{names_[static_cast<size_t>(place.file)], place.line};
}

Origin OriginLog::ofPiece(int64_t piece) const {
  if (runs_.empty() || piece < 0) return {};
  // A piece past the last one recorded can only be a CR held at the end.
  piece = std::min(piece, pieces_ - 1);
  auto after = std::upper_bound(runs_.begin(), runs_.end(), piece,
                                [](int64_t p, const Run& run) { return p < run.firstPiece; });
  const Run& run = *(after - 1);
  return originOf(Place{run.file, run.firstLine + run.step * (piece - run.firstPiece)});
}

// A run of one piece takes the other step when the pieces go on its way
// with it, so a template's lines or a #repeat's copies make one run;
// otherwise the pieces begin a run of their own.
void OriginLog::addRun(int64_t count, Place place, int32_t step) {
  if (count <= 0) return;
  Run* last = runs_.empty() ? nullptr : &runs_.back();
  if (last != nullptr && last->file == place.file && pieces_ - last->firstPiece == 1) {
    const int32_t other = 1 - last->step;
    if ((count == 1 || step == other) && place.line - last->firstLine == other) {
      last->step = other;
    } else {
      last = nullptr;
    }
  } else {
    last = nullptr;
  }
  if (last == nullptr) last = &runs_.emplace_back(Run{pieces_, place.line, place.file, step});
  pieces_ += count;
  next_ = Place{last->file, last->firstLine + last->step * (pieces_ - last->firstPiece)};
}

int64_t OriginLog::take(size_t n, bool endsLine) {
  if (n == 0) return 0;
  const size_t room = offset_ == 0 ? 0 : kMaxLineRead - offset_;
  int64_t begun = 0;
  if (n > room) begun = static_cast<int64_t>((n - room + kMaxLineRead - 1) / kMaxLineRead);
  offset_ = endsLine ? 0 : (offset_ + n) % kMaxLineRead;
  return begun;
}

OriginLog::WorkPlace OriginLog::nextWrittenInOpenLine() const {
  WorkPlace place{pieces_, 0, 0};
  if (offset_ != 0) place = WorkPlace{pieces_ - 1, offset_, column_};
  // A CR held at the end reads back unless an LF follows it; a character
  // written next follows it.
  if (heldReturn_) {
    if (place.length + 1 == kMaxLineRead) return WorkPlace{place.piece + 1, 0, 0};
    if (place.length == 0) place.piece = pieces_;
    ++place.length;
    ++place.column;
  }
  return place;
}

void OriginLog::followColumn(std::string_view bytes, bool continues) {
  constexpr int32_t kTabStop = 8;
  int32_t column = continues ? column_ : 0;
  for (char c : bytes) column = c == '\t' ? column + kTabStop - column % kTabStop : column + 1;
  column_ = column;
}

void OriginLog::follow(std::string_view text, bool advancing) {
  if (!text.empty()) lastEndsLine_ = text.back() == '\n';
  size_t at = 0;
  if (heldReturn_ && !text.empty()) {
    heldReturn_ = false;
    // Reading drops a CR directly before an LF.
    if (text.front() != '\n') {
      const size_t before = offset_;
      addPieces(take(1, false), heldPlace_, 0);
      if (offset_ != 0) followColumn("\r", before != 0);
    }
  }
  while (at < text.size()) {
    size_t end = scan::findByte(text, at, text.size(), '\n');
    const bool endsLine = end < text.size();
    size_t n = (endsLine ? end + 1 : end) - at;
    if (endsLine && n >= 2 && text[end - 1] == '\r') {
      --n;
    } else if (!endsLine && text[end - 1] == '\r') {
      --n;
      heldReturn_ = true;
      heldPlace_ = place_;
    }
    const size_t before = offset_;
    addPieces(take(n, endsLine), place_, 0);
    // The piece left open holds the last offset_ characters taken, after
    // those of the piece open before when it goes on with it.
    if (offset_ != 0) {
      const bool continues = before != 0 && n < kMaxLineRead - before;
      followColumn(text.substr(at + n - (continues ? n : offset_), continues ? n : offset_),
                   continues);
    }
    if (endsLine && advancing) ++place_.line;
    at = endsLine ? end + 1 : end;
  }
}

void OriginLog::copied(std::string_view text, size_t pieces, size_t lines) {
  // Lines as many as pieces are lines no longer than a piece: one piece each.
  if (offset_ == 0 && !heldReturn_ && lines == pieces) {
    const auto count = static_cast<int64_t>(pieces);
    addPieces(count, place_, 1);
    place_.line += count;
    if (count > 0) lastEndsLine_ = true;
    return;
  }
  follow(text, true);
}

IncludedFile::IncludedFile(OriginLog& log, std::string_view name)
    : log_(log), back_(log_.enterFile(name)) {}

IncludedFile::~IncludedFile() {
  log_.leaveFile(back_);
}

}  // namespace vantorell
