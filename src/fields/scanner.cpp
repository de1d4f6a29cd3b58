#include "fields/scanner.h"

#include <algorithm>

#include "core/limits.h"
#include "core/origins.h"
#include "core/scan.h"
#include "directives/dispatch.h"
#include "fields/field_options.h"
#include "session.h"

namespace vantorell {

namespace {

// Stands in the work file for each directive line: a field with the options
// D and E, so pass 3 leaves its line out without evaluating anything.
constexpr std::string_view kDirectiveMarker = "[[de ]]\n";

// A line can hold a T or C field only if it holds one of these letters.
constexpr scan::ByteSet kColumnLetters{'t', 'T', 'c', 'C'};
// Where the walk must look: a '[' may open a field, a tab moves the column.
constexpr scan::ByteSet kBracketOrTab{'[', '\t'};

constexpr int kTabStop = 8;

// The marker holds no T or C field, so pass 1 need not look at its line again.
constexpr bool markerHoldsNoColumnLetter() {
  for (char c : kDirectiveMarker) {
    if (kColumnLetters.contains(c)) return false;
  }
  return true;
}
static_assert(markerHoldsNoColumnLetter());

// Obeys or expands the line in the line buffer; true when it was a
// directive, which the marker now stands for. The marker starts a line of
// its own: after a work-file line left without a line end (an included
// file's last line, an overtype over a line end) a line end goes before it,
// so that deleting the marker's line deletes nothing else.
bool dispatchPassOne(Session& s) {
  LineState& line = s.line;
  if (dispatchLine(s, line.lineBuffer) != 0) return false;
  line.lineBuffer.clear();
  if (s.program.origins.lineOpen()) line.lineBuffer.push_back('\n');
  line.lineBuffer.append(kDirectiveMarker);
  return true;
}

// Walks text, one piece of the work file from the given column on, counting
// columns and processing every field. Pass 3 builds the output, with each
// field's value in its place.
void walkLine(Session& s, std::string_view text, int32_t column) {
  LineState& line = s.line;
  std::string& out = line.outputLine;
  const bool writing = s.pass.which == Pass::Three;
  const char* data = text.data();
  const size_t n = text.size();
  size_t plainFrom = 0;  // start of the ordinary text not yet appended
  bool closingFound = true;
  size_t at = 0;
  while (at < n) {
    size_t next = scan::findAnyOf(text, at, n, kBracketOrTab);
    column += static_cast<int32_t>(next - at);
    at = next;
    if (at == n) break;
    if (data[at] == '\t') {
      column += kTabStop - column % kTabStop;
      ++at;
      continue;
    }
    if (closingFound && at + 1 < n && data[at + 1] == '[') {
      size_t close = scan::findDoubled(text, at + 2, ']');
      if (close == scan::npos) {
        // No "]]" follows, so neither this "[[" nor any later one opens a
        // field: the rest of the line is ordinary text.
        closingFound = false;
      } else {
        const size_t end = close;
        if (writing && at != plainFrom) out.append(data + plainFrom, at - plainFrom);
        line.fieldText = std::string_view(data + at, end + 2 - at);  // through the "]]" at end
        line.column = column;
        processField(s, out);  // in pass 3 the field's text is appended
        column += static_cast<int32_t>(line.fieldText.size());
        at = end + 2;
        plainFrom = at;
        continue;
      }
    }
    ++column;
    ++at;
  }
  line.column = column;
  if (writing && !line.options.deleteLine)
    out.append(data + plainFrom, n - plainFrom);  // a deleted line is not written
}

// Pass 1 registers the fields of the line where the later passes will read
// them: the line as expansion left it may hold line ends, be longer than a
// piece, or go on with a work-file line left without a line end, so it is
// walked in the pieces it makes, each at its own line number and column.
void walkPassOneLine(Session& s, std::string_view text) {
  OriginLog::WorkPlace place = s.program.origins.nextWritten();
  // Most often the line begins a piece and makes one: no body holds a line end.
  if (place.length == 0 && text.size() <= kMaxLineRead && !s.program.macros.lineEndsInBodies) {
    s.pass.lineNumber = static_cast<int32_t>(place.piece);
    walkLine(s, text, 0);
    return;
  }
  for (size_t at = 0; at < text.size();) {
    const size_t limit = std::min(text.size(), at + (kMaxLineRead - place.length));
    const size_t lineEnd = scan::findByte(text, at, limit, '\n');
    const size_t end = lineEnd < limit ? lineEnd + 1 : limit;
    s.pass.lineNumber = static_cast<int32_t>(place.piece);
    walkLine(s, text.substr(at, end - at), place.column);
    at = end;
    place = OriginLog::WorkPlace{place.piece + 1, 0, 0};
  }
}

}  // namespace

void scanLine(Session& s) {
  LineState& line = s.line;
  line.outputLine.clear();
  line.column = 0;
  line.fieldText = {};  // no field of this line is being processed yet
  if (s.pass.which == Pass::One) {
    const bool directive = dispatchPassOne(s);
    line.text = line.lineBuffer;  // the line as directives and expansion left it
    if (directive) return;
    const std::string_view text = line.text;
    // Pass 1 walks only the lines that may hold a T or C field, so a P field
    // elsewhere ends the progress stars in pass 2.
    if (scan::findDoubled(text, 0, '[') == scan::npos ||
        scan::findAnyOf(text, 0, text.size(), kColumnLetters) == text.size()) {
      return;
    }
    walkPassOneLine(s, text);
    line.fieldText = {};  // what is reported after the walk stands at no field
    return;
  }
  walkLine(s, line.text, 0);
  line.fieldText = {};
}

MarkerLines markerLinesAt(std::string_view text) {
  MarkerLines markers;
  while (text.substr(markers.bytes).starts_with(kDirectiveMarker)) {
    ++markers.count;
    markers.bytes += kDirectiveMarker.size();
  }
  return markers;
}

}  // namespace vantorell
