#include "core/text.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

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
    // The pattern's rest against what follows, as far as the text goes.
    const size_t compared = std::min(m, n - i) - 1;
    const char* rest = pattern.data() + 1;
    const size_t matched =
        1 +
        static_cast<size_t>(std::mismatch(rest, rest + compared, text.data() + i + 1).first - rest);
    if (matched == m) return static_cast<long>(i);
    i += matched;  // on from the character that differed, never from the one after the candidate
                   // start
  }
  return -1;
}

void translateCaretsAt(std::string& text, size_t caret) {
  // An escape takes two characters and gives one or none, so the result is
  // written over what has been read.
  size_t written = caret;
  for (size_t i = caret; i < text.size(); ++i) {
    char c = text[i];
    if (c != '^') {
      text[written++] = c;
      continue;
    }
    if (i + 1 == text.size()) break;  // a final caret contributes nothing
    char next = text[++i];
    if (next == '^' || next == '@' || next == ']' || next == '>') {
      text[written++] = next;
      continue;
    }
    char code = static_cast<char>(static_cast<unsigned char>(next) & 0x1f);
    if (code != '\0') text[written++] = code;
  }
  text.resize(written);
}

int16_t toInt16(double x) {
  double magnitude = std::fabs(x);
  if (!(magnitude >= 1.0)) return 0;  // also NaN
  if (magnitude >= 65536.0) return x > 0 ? 32767 : -32767;
  auto pattern = static_cast<uint16_t>(static_cast<uint32_t>(magnitude));
  if (x < 0) pattern = static_cast<uint16_t>(-pattern);
  return static_cast<int16_t>(pattern);
}

size_t editDistance(std::string_view a, std::string_view b, size_t limit) {
  const size_t n = a.size();
  const size_t m = b.size();
  if ((n > m ? n - m : m - n) > limit) return limit + 1;
  // Three rows of the table of distances between prefixes: two back for a swap.
  std::vector<size_t> before(m + 1);
  std::vector<size_t> last(m + 1);
  std::vector<size_t> row(m + 1);
  for (size_t j = 0; j <= m; ++j) last[j] = j;
  for (size_t i = 1; i <= n; ++i) {
    row[0] = i;
    for (size_t j = 1; j <= m; ++j) {
      const size_t change = upperCase(a[i - 1]) == upperCase(b[j - 1]) ? 0 : 1;
      size_t d = std::min({last[j] + 1, row[j - 1] + 1, last[j - 1] + change});
      if (i > 1 && j > 1 && upperCase(a[i - 1]) == upperCase(b[j - 2]) &&
          upperCase(a[i - 2]) == upperCase(b[j - 1])) {
        d = std::min(d, before[j - 2] + 1);
      }
      row[j] = d;
    }
    std::swap(before, last);
    std::swap(last, row);
  }
  return std::min(last[m], limit + 1);
}

}  // namespace vantorell
