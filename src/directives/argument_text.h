// How the directive handlers take their arguments apart.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>

#include "core/scan.h"
#include "core/text.h"

namespace vantorell {

// The text that separates the parts of a directive's argument.
inline constexpr std::string_view kSeparator = ",,";
static_assert(kSeparator.size() == 2 && kSeparator[0] == kSeparator[1]);

// Where the line's first ",," from position from on stands, or -1: the
// first place where its character stands twice in a row, found a block at a
// time, which may take in the line before from.
inline long findSeparator(std::string_view line, size_t from = 0) {
  const size_t at = scan::findDoubled(line, from, kSeparator[0]);
  return at == scan::npos ? -1 : static_cast<long>(at);
}

// Where a directive's argument stands in its line: its start, and its first
// ",," when the dispatch has found it already (npos: not known).
struct Argument {
  size_t start = 0;
  size_t separator = std::string::npos;
};

// Turns the caret escapes of the argument into control characters, inside
// the line. One before the separator may move it, which is then not known.
inline void translateArgument(std::string& line, Argument& argument) {
  const size_t caret = line.find('^', argument.start);
  if (caret == std::string::npos) return;
  if (caret < argument.separator) argument.separator = std::string::npos;
  translateCaretsAt(line, caret);
}

// The text without its last character when that is a line end.
inline std::string_view withoutLineEnd(std::string_view text) {
  if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
  return text;
}

// Cuts text at the ",," at position separator: before receives what
// precedes it and text keeps what follows it. False, with both unchanged,
// when separator is -1 (none).
inline bool cutAt(std::string_view& text, std::string_view& before, long separator) {
  if (separator < 0) return false;
  before = text.substr(0, static_cast<size_t>(separator));
  text.remove_prefix(static_cast<size_t>(separator) + kSeparator.size());
  return true;
}

// Cuts text, the end of line, at its first ",," as cutAt does.
inline bool cutAtSeparator(std::string_view line, std::string_view& text,
                           std::string_view& before) {
  const size_t from = line.size() - text.size();
  const long at = findSeparator(line, from);
  return cutAt(text, before, at < 0 ? -1 : at - static_cast<long>(from));
}

// Splits text at the ",," at position separator: before is what precedes
// it and the result is what follows it. Without one (-1), before is empty
// and the result starts at the third character (or at the end of a shorter text).
inline std::string_view splitAt(std::string_view text, std::string_view& before, long separator) {
  if (cutAt(text, before, separator)) return text;
  before = {};
  return text.substr(std::min<size_t>(2, text.size()));
}

// The argument's text, from its start to the end of the line.
inline std::string_view argumentText(std::string_view line, const Argument& argument) {
  return line.substr(argument.start);
}

// Where the argument's first ",," stands, counted from the argument's start,
// or -1: as the dispatch found it, else searched for.
inline long argumentSeparator(std::string_view line, const Argument& argument) {
  if (argument.separator != std::string::npos) {
    return static_cast<long>(argument.separator - argument.start);
  }
  const long at = findSeparator(line, argument.start);
  return at < 0 ? -1 : at - static_cast<long>(argument.start);
}

// Splits the argument at its first ",," as splitAt does.
inline std::string_view splitArgument(std::string_view line, const Argument& argument,
                                      std::string_view& before) {
  return splitAt(argumentText(line, argument), before, argumentSeparator(line, argument));
}

}  // namespace vantorell
