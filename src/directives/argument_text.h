// How the directive handlers take their arguments apart.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>

#include "core/text.h"

namespace vantorell {

// Turns the caret escapes of the argument into control characters, inside the line.
inline void translateArgument(std::string& line, size_t argument) {
  translateCarets(line, argument);
}

// The text without its last character when that is a line end.
inline std::string_view withoutLineEnd(std::string_view text) {
  if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
  return text;
}

// Cuts text at its first ",,": before receives what precedes it and text
// keeps what follows it. False, with both unchanged, when there is none.
inline bool cutAtSeparator(std::string_view& text, std::string_view& before) {
  long separator = findText(text, ",,");
  if (separator < 0) return false;
  before = text.substr(0, static_cast<size_t>(separator));
  text.remove_prefix(static_cast<size_t>(separator) + 2);
  return true;
}

// Splits text at its first ",,": before is what precedes it and the result
// is what follows it. Without one, before is empty and the result starts at
// the third character (or at the end of a shorter text).
inline std::string_view splitAtSeparator(std::string_view text, std::string_view& before) {
  if (cutAtSeparator(text, before)) return text;
  before = {};
  return text.substr(std::min<size_t>(2, text.size()));
}

}  // namespace vantorell
