#include "directives/expansion.h"

#include <algorithm>
#include <cstring>

#include "core/limits.h"
#include "core/messages.h"
#include "core/text.h"
#include "session.h"

namespace vantorell {

namespace {

MacroArguments& argumentsOf(Session& s) {
  return s.scratch.macro;
}

// A report shows the line being processed. While that line is the text under
// expansion it is split around the gap, so the report is shown with the
// line as it stands; only as much of it is put together as a report shows
// (one character more tells it that the line goes on), since a line can
// grow to the bound and make a report at every use.
void reportMacroError(Session& s, std::string_view message) {
  MacroArguments& a = argumentsOf(s);
  if (!a.gapActive || a.gap.text != &s.line.lineBuffer) {
    reportError(s, ErrorCategory::Macro, message);
    return;
  }
  std::string shown = a.gap.assembled(kMaxLineRead + 1);
  s.line.lineBuffer.swap(shown);
  reportError(s, ErrorCategory::Macro, message);
  s.line.lineBuffer.swap(shown);
}

void noteCut(Session& s) {
  MacroArguments& a = argumentsOf(s);
  if (a.cutReported) return;
  a.cutReported = true;
  reportMacroError(s, msg::kExpansionCut);
}

// Appends text to an expansion, as far as the bound on a line allows.
void appendBounded(Session& s, std::string& out, std::string_view text) {
  const size_t bound = s.program.limits.expandedLine;
  if (out.size() + text.size() <= bound) {
    out.append(text);
    return;
  }
  if (out.size() < bound) out.append(text.substr(0, bound - out.size()));
  noteCut(s);
}

// Cuts text to the bound, keeping its line end.
void cutToBound(Session& s, std::string& text) {
  bool lineEnd = text.back() == '\n';
  text.resize(s.program.limits.expandedLine - (lineEnd ? 1 : 0));
  if (lineEnd) text.push_back('\n');
  noteCut(s);
}

// expandUse for a use whose expansion is built in the arguments' buffer,
// where it is left.
size_t expandIntoBuffer(Session& s, std::string_view text, size_t position, std::string_view name,
                        std::string_view body, bool hasReference) {
  MacroArguments& a = argumentsOf(s);
  a.argumentListLength = 0;
  a.argumentsPending = true;
  a.afterName = position + name.size();
  a.useText = text;
  std::string& expansion = a.expansion;
  expansion.clear();
  substituteParameters(s, expansion, body, hasReference);
  a.useText = {};
  if (!s.program.directives.overtypeMode) return name.size() + a.argumentListLength;
  // Overtype: a short expansion is filled out to the name's length, and the
  // expansion writes over the name and what follows it, the line end too.
  if (expansion.size() < name.size()) expansion.append(name.size() - expansion.size(), ' ');
  return std::min(expansion.size(), text.size() - position);
}

// Sets made to the expansion of the use of name at position in text (the
// body itself when it is its own expansion, else the arguments' buffer) and
// returns how many characters of text, from position on, it takes the place of.
inline size_t expandUse(Session& s, std::string_view text, size_t position, std::string_view name,
                        std::string_view body, bool hasReference, std::string_view& made) {
  if (!hasReference && !s.program.directives.overtypeMode &&
      body.size() <= s.program.limits.expandedLine) {
    made = body;
    return name.size();
  }
  const size_t replaced = expandIntoBuffer(s, text, position, name, body, hasReference);
  made = argumentsOf(s).expansion;
  return replaced;
}

// The gap's operations. Moving text from the rest to the final part, and
// dropping it, shift no other character.
void moveToOut(ExpansionGap& g, size_t n) {
  char* data = g.text->data();
  // Until the gap opens, what moves is already in place.
  if (g.outEnd != g.pendBegin) std::memmove(data + g.outEnd, data + g.pendBegin, n);
  g.outEnd += n;
  g.pendBegin += n;
}

// Widens the gap to at least n characters: the first time in a pass by just
// what is missing, as most passes widen it once, and after that by at least
// the text's size, so that the widenings cost time in proportion to the text.
void reserveGap(ExpansionGap& g, size_t n) {
  const size_t width = g.pendBegin - g.outEnd;
  if (width >= n) return;
  std::string& text = *g.text;
  const size_t grow = g.widened ? std::max(n - width, text.size() + 64) : n - width;
  text.insert(g.pendBegin, grow, '\0');
  g.pendBegin += grow;
  g.widened = true;
}

void putOut(ExpansionGap& g, std::string_view part) {
  std::memmove(g.text->data() + g.outEnd, part.data(), part.size());
  g.outEnd += part.size();
}

void putPending(ExpansionGap& g, std::string_view part) {
  if (part.empty()) return;  // the common case: the expansion is no longer than the body
  g.pendBegin -= part.size();
  std::memmove(g.text->data() + g.pendBegin, part.data(), part.size());
}

void closeGap(ExpansionGap& g) {
  if (g.outEnd == g.pendBegin) return;  // a gap filled up by what was put in
  std::string& text = *g.text;
  size_t pendLength = text.size() - g.pendBegin;
  std::memmove(text.data() + g.outEnd, text.data() + g.pendBegin, pendLength);
  text.resize(g.outEnd + pendLength);
}

// After a use is replaced: cuts what would reach beyond the bound on a line,
// from the end of the rest and then of the expansion, which it leaves in the
// arguments' buffer, keeping the line end.
void boundReplacement(ExpansionGap& g, std::string& expansion, std::string_view made,
                      size_t bound) {
  if (made.data() != expansion.data()) expansion.assign(made);  // a copy to cut
  std::string& text = *g.text;
  const bool lineEnd = text.back() == '\n';  // the text's end is as the use found it
  size_t restLength = text.size() - g.pendBegin;
  size_t total = g.outEnd + restLength + expansion.size();
  if (total <= bound) return;
  size_t excess = total - (bound - (lineEnd ? 1 : 0));
  size_t fromRest = std::min(excess, restLength);
  text.resize(text.size() - fromRest);
  excess -= fromRest;
  expansion.resize(expansion.size() - std::min(excess, expansion.size()));
  if (lineEnd) (fromRest < restLength ? text : expansion).push_back('\n');
}

// Notes that the text from begin to end changed. The final part of the
// text moves only forwards, so the spans come in order; one that begins
// inside the last takes it over, its end counting whatever the last put in
// that is still to come.
void noteChange(std::vector<ChangedSpan>& changes, size_t begin, size_t end) {
  if (!changes.empty() && begin <= changes.back().end) {
    changes.back().end = end;
  } else {
    changes.push_back({begin, end});
  }
}

// Applies one macro to text from position from on: each use found from the
// search position is replaced, and the search resumes after as many
// characters as the stored body has. The spans it changed are left in the
// arguments' changes, none when no use was found. The searches leave out
// the places where bounds tells that no use begins. True when it cut the
// line to the bound.
bool applyMacro(Session& s, std::string& text, size_t from, const MacroEntry& macro,
                UseBounds bounds) {
  MacroArguments& a = argumentsOf(s);
  std::vector<ChangedSpan>& changes = a.changes;
  changes.clear();
  // The end of the text stays where it is while the gap moves, so the last
  // tail characters keep no use until what is put in reaches them.
  size_t tail = bounds.tail;
  const size_t nameLength = macro.name.size();
  auto searched = [&](std::string_view part) {
    return part.substr(0, part.size() > tail ? part.size() - tail + nameLength - 1 : 0);
  };
  long found;
  if (!macro.searchStepsOverNoUse) {
    found = findTextFrom(searched(text), macro.name, from);
  } else if (bounds.atLow) {
    found = static_cast<long>(bounds.low);  // where the search from low stops at once
  } else {
    found = findTextFrom(searched(text), macro.name, std::max(from, bounds.low));
  }
  if (found < 0) return false;
  ExpansionGap& g = a.gap;
  g = ExpansionGap{&text, from, from};
  a.gapActive = true;
  std::string& expansion = a.expansion;
  const size_t bodyLength = macro.body.size();
  const size_t bound = s.program.limits.expandedLine;
  auto at = static_cast<size_t>(found) - from;
  size_t newInPending = 0;  // how many characters at the front of the rest were put in
  bool anyCut = false;
  auto consumed = [&newInPending](size_t n) { newInPending -= std::min(n, newInPending); };
  for (;;) {
    size_t pendLength = text.size() - g.pendBegin;
    std::string_view made;
    size_t replaced =
        expandUse(s, g.pending(), at, macro.name, macro.body, macro.bodyHasReference, made);
    // A cut is reported with the line as it stood before the replacement.
    bool cut = g.outEnd + pendLength - replaced + made.size() > bound;
    if (cut) noteCut(s);
    moveToOut(g, at);
    g.pendBegin += replaced;
    consumed(at + replaced);
    if (cut) {
      boundReplacement(g, expansion, made, bound);
      made = expansion;
      anyCut = true;
      tail = 0;  // the text lost its end
    }
    reserveGap(g, made.size());
    const std::string_view placed = made;
    const size_t placedAt = g.outEnd;
    if (bodyLength <= placed.size()) {
      putOut(g, placed.substr(0, bodyLength));
      putPending(g, placed.substr(bodyLength));
      newInPending += placed.size() - bodyLength;
      tail = std::min(tail, text.size() - g.pendBegin - newInPending);
      noteChange(changes, placedAt, g.outEnd + newInPending);
      // In overtype mode an empty body puts blanks over a name of blanks:
      // the very name stands where the search resumes, and would be found
      // there without end. The use changed nothing; the search goes on
      // after its first character.
      if (bodyLength == 0 && placed == macro.name) {
        moveToOut(g, 1);
        consumed(1);
      }
    } else {
      putOut(g, placed);
      noteChange(changes, placedAt, g.outEnd + newInPending);
      size_t skip = bodyLength - placed.size();
      size_t left = text.size() - g.pendBegin;
      if (skip >= left) {
        moveToOut(g, left);
        break;
      }
      moveToOut(g, skip);
      consumed(skip);
    }
    // A rest shorter than the name, mostly none where the index saw no more uses, holds none.
    const std::string_view rest = searched(g.pending());
    const long next = rest.size() < nameLength ? -1 : findText(rest, macro.name);
    if (next < 0) break;
    at = static_cast<size_t>(next);
  }
  closeGap(g);
  a.gapActive = false;
  // A cut line lost its end and gained its line end anew there.
  if (anyCut) changes.back().end = text.size();
  return anyCut;
}

void newStamp(MacroArguments& a, size_t entries) {
  if (a.seen.size() < entries) {
    a.seen.resize(entries, 0);
    a.bounds.resize(entries);
  }
  if (++a.stamp == 0) {
    std::fill(a.seen.begin(), a.seen.end(), 0);
    a.stamp = 1;
  }
}

// Puts among the candidates, kept in descending order of names, every found
// macro not met in this expansion yet that compares higher than the last one
// applied; the bounds of each name met take in the uses found.
void addCandidates(MacroArguments& a, const std::vector<MacroEntry>& entries, MacroId last,
                   size_t size) {
  auto entry = [&entries](MacroId id) -> const MacroEntry& {
    return entries[static_cast<size_t>(id)];
  };
  for (const NameUse& use : a.found) {
    const auto id = static_cast<size_t>(use.id);
    UseBounds& bounds = a.bounds[id];
    const size_t tail = size - use.at - 1;
    if (a.seen[id] == a.stamp) {
      bounds.tail = std::min(bounds.tail, tail);    // the uses come in order: low stays
      if (last != kNoMacro) bounds.lowFromEnd = 0;  // a change may have made a use before it
      continue;
    }
    a.seen[id] = a.stamp;
    bounds = {use.at, tail, true, last == kNoMacro ? size - use.at : 0};
    if (last != kNoMacro && !nameBelow(entry(last), entry(use.id))) continue;
    a.candidates.push_back(use.id);
    auto place = a.candidates.end() - 1;
    for (; place != a.candidates.begin() && nameBelow(entry(place[-1]), entry(use.id)); --place) {
      *place = place[-1];
    }
    *place = use.id;
  }
}

// The bounds of a macro met in this expansion, in a text of size characters,
// as the macros applied since left them; a first use wholly in the unchanged
// end is still the first, since a use that a change made would have been met.
UseBounds boundsNow(const MacroArguments& a, const MacroEntry& macro, MacroId id, size_t from,
                    size_t size) {
  UseBounds bounds = a.bounds[static_cast<size_t>(id)];
  if (a.firstChange == std::string::npos) return bounds;  // nothing changed since they were met
  const size_t nameLength = macro.name.size();
  if (bounds.lowFromEnd != 0 && bounds.lowFromEnd <= a.unchangedTail) {
    bounds.low = size - bounds.lowFromEnd;
  } else if (a.firstChange != std::string::npos && a.firstChange < bounds.low + nameLength) {
    const size_t reach = std::min(a.firstChange - from, nameLength - 1);
    bounds.low = std::min(bounds.low, a.firstChange - reach);
    bounds.atLow = false;
  }
  bounds.tail = std::min(bounds.tail, a.unchangedTail);
  return bounds;
}

// Applies the macros whose names the arguments' found names are, and those
// that their replacements bring in, to text from position from on.
void applyFoundMacros(Session& s, std::string& text, size_t from) {
  const MacroTable& table = s.program.macros;
  MacroArguments& a = argumentsOf(s);
  const std::vector<MacroEntry>& entries = table.entries;
  newStamp(a, entries.size());
  a.candidates.clear();
  // The macros are applied in ascending order of their names. A replacement
  // can bring in names that compare higher, so each changed part of the
  // text, and as much before it as the longest name reaches, is searched
  // again after each.
  addCandidates(a, entries, kNoMacro, text.size());
  a.firstChange = std::string::npos;
  a.unchangedTail = std::string::npos;
  const size_t reach = table.longestName - 1;
  while (!a.candidates.empty()) {
    MacroId next = a.candidates.back();
    a.candidates.pop_back();
    const MacroEntry& macro = entries[static_cast<size_t>(next)];
    const bool cut = applyMacro(s, text, from, macro, boundsNow(a, macro, next, from, text.size()));
    if (a.changes.empty()) continue;
    // Each use gave way to the body itself, with the text on both sides as it was.
    const bool madeNoName = macro.bodyMakesNoName && !cut && !s.program.directives.overtypeMode;
    if (madeNoName && a.candidates.empty()) return;  // what it left is asked no more
    a.firstChange = std::min(a.firstChange, a.changes.front().begin);
    a.unchangedTail = std::min(a.unchangedTail, text.size() - a.changes.back().end);
    if (madeNoName) continue;
    size_t searched = from;  // where the search of the span before ended
    for (const ChangedSpan& change : a.changes) {
      size_t begin = std::max(change.begin - std::min(change.begin - from, reach), searched);
      table.index.namesIn(entries, text, begin, change.end, a.found);
      if (!a.found.empty()) addCandidates(a, entries, next, text.size());
      searched = std::max(searched, change.end);
    }
  }
}

}  // namespace

std::string ExpansionGap::assembled(size_t limit) const {
  std::string whole(*text, 0, std::min(outEnd, limit));
  whole.append(pending().substr(0, limit - whole.size()));
  return whole;
}

void expandMacros(Session& s, std::string& text, size_t from) {
  const MacroTable& table = s.program.macros;
  if (table.entries.empty()) return;
  MacroArguments& a = argumentsOf(s);
  a.cutReported = false;
  if (text.size() > s.program.limits.expandedLine) cutToBound(s, text);
  // Only the macros whose names occur in the text can change it; most texts
  // hold none.
  table.index.namesIn(table.entries, text, from, text.size(), a.found);
  if (!a.found.empty()) applyFoundMacros(s, text, from);
}

void substituteUse(Session& s, std::string& result, std::string_view text, size_t position,
                   std::string_view name, std::string_view body) {
  std::string_view made;
  size_t replaced = expandUse(s, text, position, name, body, body.find('$') != body.npos, made);
  MacroArguments& a = argumentsOf(s);
  if (made.data() != a.expansion.data()) a.expansion.assign(made);
  result.assign(text.substr(0, position));
  result.append(a.expansion);
  result.append(text.substr(position + replaced));
}

void substituteParameters(Session& s, std::string& out, std::string_view body, bool hasReference) {
  if (!hasReference) {
    appendBounded(s, out, body);
    return;
  }
  size_t at = 0;
  while (at < body.size()) {
    size_t dollar = body.find('$', at);
    if (dollar == std::string_view::npos) dollar = body.size();
    appendBounded(s, out, body.substr(at, dollar - at));
    if (dollar == body.size()) return;
    if (dollar + 1 == body.size()) {
      reportMacroError(s, msg::kInvalidParameter);
      return;
    }
    char reference = body[dollar + 1];
    if (reference >= '1' && reference <= '8') {
      parameterText(s, reference - '0', out);
    } else if (reference == '$') {
      appendBounded(s, out, "$");
    } else {
      reportMacroError(s, msg::kInvalidParameter);
    }
    at = dollar + 2;
  }
}

void parameterText(Session& s, int n, std::string& out) {
  MacroArguments& a = argumentsOf(s);
  if (a.argumentsPending) parseArguments(s);
  if (n <= a.count) {
    appendBounded(s, out, a.slots[static_cast<size_t>(n)]);
  } else {
    reportMacroError(s, msg::kNoParameter);
  }
}

void parseArguments(Session& s) {
  MacroArguments& a = argumentsOf(s);
  freeArguments(s);
  a.argumentsPending = false;
  std::string_view text = a.useText;
  size_t open = a.afterName;
  while (open < text.size() && (text[open] == ' ' || text[open] == '\t')) ++open;
  if (open >= text.size() || text[open] != '[') return;
  size_t close = text.find(']', open + 1);
  std::string_view list;
  size_t closing = 1;
  if (close != std::string_view::npos) {
    list = text.substr(open + 1, close - open - 1);
  } else {
    // Without a closing bracket the list is empty, and the one character
    // after the opening bracket is taken in its place, if there is one.
    closing = std::min<size_t>(1, text.size() - open - 1);
  }
  a.argumentListLength = (open - a.afterName) + 1 + list.size() + closing;
  int n = 1;
  size_t start = 0;
  for (;;) {
    size_t separator = list.find(",,", start);
    if (n <= kMaxArguments) {
      a.slots[static_cast<size_t>(n)].assign(list.substr(start, separator - start));
    }
    if (separator == std::string_view::npos) break;
    start = separator + 2;
    ++n;
  }
  a.count = std::min(n, kMaxArguments);
}

void freeArguments(Session& s) {
  MacroArguments& a = argumentsOf(s);
  a.argumentListLength = 0;
  for (int n = a.count; n >= 1; --n) a.slots[static_cast<size_t>(n)].clear();
  a.count = 0;
}

}  // namespace vantorell
