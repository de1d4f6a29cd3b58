#include "core/text.h"

#include <cmath>

#include "core/scan.h"

namespace vantorell {

long findText(std::string_view text, std::string_view pattern) {
  return findTextFrom(text, pattern, 0);
}

long findTextFrom(std::string_view text, std::string_view pattern, size_t from) {
  const size_t n = text.size();
  const size_t m = pattern.size();
  if (m == 0 || from >= n || m > n - from) return -1;
  size_t i = from;
  while ((i = scan::findByte(text, i, n, pattern[0])) < n) {
    size_t j = 1;
    size_t k = i + 1;
    while (j < m && k < n && text[k] == pattern[j]) {
      ++j;
      ++k;
    }
    if (j == m) return static_cast<long>(i);
    i = k;  // on from the character that differed, never from the one after the candidate start
  }
  return -1;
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

int16_t toInt16(double x) {
  double magnitude = std::fabs(x);
  if (!(magnitude >= 1.0)) return 0;  // also NaN
  if (magnitude >= 65536.0) return x > 0 ? 32767 : -32767;
  auto pattern = static_cast<uint16_t>(static_cast<uint32_t>(magnitude));
  if (x < 0) pattern = static_cast<uint16_t>(-pattern);
  return static_cast<int16_t>(pattern);
}

}  // namespace vantorell
