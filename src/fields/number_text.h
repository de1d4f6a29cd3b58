// Number texts as the standard formatted output writes them with "%g" and
// with fixed-point conversions ("%-+#0W.Pf"), digit for digit, without its
// cost: a field's value is formatted for every field of every line.
#pragma once

#include <cstddef>
#include <cstring>

namespace vantorell {

// Room for every number text: the largest double has 309 integer digits, and
// the callers bound width and precision well below the rest.
inline constexpr size_t kNumberTextRoom = 1024;

// The flags, width and precision of a fixed-point conversion.
struct FixedFormat {
  bool leftAlign = false;  // "-"
  bool plusSign = false;   // "+"
  bool alternate = false;  // "#": the point is written also with no digit after it
  bool zeroFill = false;   // "0"
  int width = 0;
  int precision = 6;
};

// Writes value as "%f" with the given flags, width and precision would into
// out (kNumberTextRoom bytes; width and precision at most 600) and returns
// its length. No terminator is written; bytes after the text may be.
size_t writeFixed(const FixedFormat& format, double value, char* out);

// Writes value as "%g" would; out has room for at least 32 bytes.
size_t writeGeneral(double value, char* out);

}  // namespace vantorell
