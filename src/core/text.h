// Small text and number routines shared by every subsystem. Their quirks
// decide results (which occurrence of a name is found, what a caret escape
// gives, what the bit operators see), so each follows its rule exactly.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vantorell {

// Position of pattern in text, found by a single forward scan that never
// backs up (so "aab" is not found in "aaab"), or -1. An empty text or
// pattern gives -1.
long findText(std::string_view text, std::string_view pattern);
// The same scan starting at position from; the result counts from the start of text.
long findTextFrom(std::string_view text, std::string_view pattern, size_t from);

// Turns the caret escapes of text from position caret on, where a caret
// stands, into control characters, in place; what comes before stays as it is.
void translateCaretsAt(std::string& text, size_t caret);

// Turns the caret escapes of text from position from on into control
// characters, in place; what comes before from stays as it is.
inline void translateCarets(std::string& text, size_t from = 0) {
  const size_t caret = text.find('^', from);
  if (caret != std::string::npos) translateCaretsAt(text, caret);
}

// A to Z for a to z; nothing else changes.
inline char upperCase(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

// The edits (a character added, dropped or changed, or two neighbours
// swapped) that make a into b, letter case counting as no difference;
// past limit, limit + 1.
size_t editDistance(std::string_view a, std::string_view b, size_t limit);

// Truncation toward zero to a 16-bit signed integer: magnitudes below 65536
// wrap as a 16-bit pattern, larger ones clamp to 32767 or -32767.
int16_t toInt16(double x);

}  // namespace vantorell
