#include "core/text.h"

#include <cmath>
#include <cstring>

namespace vantorell {

void fillChars(size_t count, std::string& target, char c) {
  target.assign(count, c);
}

bool charInSet(char c, std::string_view set) {
  return c != '\0' && set.find(c) != std::string_view::npos;
}

int anyCharIn(std::string_view set, std::string_view text) {
  // A table of the set's members, so that each character of the text costs
  // one look rather than a search of the set.
  bool member[256] = {};
  for (char c : set) member[static_cast<unsigned char>(c)] = true;
  member[0] = false;
  for (char c : text) {
    if (member[static_cast<unsigned char>(c)]) return 1;
  }
  return 0;
}

char appendChar(std::string& text, char c) {
  if (c != '\0') text.push_back(c);
  return c;
}

namespace {

// Up to this length a text is scanned directly (lines, arguments, names).
constexpr size_t kShortText = 256;
// Beyond this length a pattern costs memmem a preparation in proportion to
// it at every call, more than the direct scan costs.
constexpr size_t kLongPattern = 256;

}  // namespace

long findText(std::string_view text, std::string_view pattern) {
  return findTextFrom(text, pattern, 0);
}

long findTextFrom(std::string_view text, std::string_view pattern, size_t from) {
  const size_t n = text.size();
  const size_t m = pattern.size();
  if (m == 0 || from >= n || m > n - from) return -1;
  const char first = pattern[0];
  const char* data = text.data();
  // When the first character does not come back inside the pattern, the
  // forward-only scan finds exactly the first occurrence, which memmem finds
  // faster in a long text; in a short one its setup costs more than the scan.
  if (n - from > kShortText && m <= kLongPattern &&
      std::memchr(pattern.data() + 1, first, m - 1) == nullptr) {
    const void* hit = memmem(data + from, n - from, pattern.data(), m);
    return hit == nullptr ? -1 : static_cast<const char*>(hit) - data;
  }
  size_t i = from;
  while (i < n) {
    const void* hit = std::memchr(data + i, first, n - i);
    if (hit == nullptr) return -1;
    i = static_cast<const char*>(hit) - data;
    size_t j = 1;
    size_t k = i + 1;
    while (j < m && k < n && data[k] == pattern[j]) {
      ++j;
      ++k;
    }
    if (j == m) return static_cast<long>(i);
    // Go on from the character that differed, never from the one after the
    // candidate start.
    i = k;
  }
  return -1;
}

bool textBefore(std::string_view delimiter, std::string_view text, std::string& out) {
  out.clear();
  long at = findText(text, delimiter);
  if (at < 0) return false;
  out.assign(text.substr(0, static_cast<size_t>(at)));
  return true;
}

void translateCarets(std::string& text) {
  size_t caret = text.find('^');
  if (caret == std::string::npos) return;
  std::string result(text, 0, caret);
  for (size_t i = caret; i < text.size(); ++i) {
    char c = text[i];
    if (c != '^') {
      result.push_back(c);
      continue;
    }
    if (i + 1 == text.size()) break;  // a final caret contributes nothing
    char next = text[++i];
    if (next == '^' || next == '@' || next == ']' || next == '>') {
      result.push_back(next);
      continue;
    }
    char code = static_cast<char>(static_cast<unsigned char>(next) & 0x1f);
    if (code != '\0') result.push_back(code);
  }
  text.swap(result);
}

void upperCase(std::string& text) {
  for (char& c : text) c = upperCase(c);
}

int16_t toInt16(double x) {
  double magnitude = std::fabs(x);
  if (!(magnitude >= 1.0)) return 0;  // also NaN
  if (magnitude >= 65536.0) return x > 0 ? 32767 : -32767;
  auto pattern = static_cast<uint16_t>(static_cast<uint32_t>(magnitude));
  if (x < 0) pattern = static_cast<uint16_t>(-pattern);
  return static_cast<int16_t>(pattern);
}

}  // namespace vantorell
