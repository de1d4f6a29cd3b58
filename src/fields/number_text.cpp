/*
 * Turns doubles into text in two styles, fixed-point and six significant digits. Both first try to
 * scale the magnitude to a whole number and write its digits from the back. When the scaling
 * refuses, as for a tie or a product of 2^52 or more, std::to_chars does the conversion instead.
 * No terminator is written, so callers must use the returned length.
 */
#include "fields/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "fields/fixed_text.h"

namespace vantorell {

using number_text::roundScaled;
using number_text::scaledLength;
using number_text::writeScaledBefore;

namespace {

// Writes whole as scaledLength measures it into out and returns the length.
size_t writeScaled(uint64_t whole, int places, bool point, char* out) {
  const size_t length = scaledLength(whole, places, point);
  writeScaledBefore(whole, places, point, out + length);
  return length;
}

// The exponent that magnitude (from 0.0001 up to a million) has in the
// "e" style, give or take one.
int guessExponent(double magnitude) {
  if (magnitude >= 1.0) {
    int exponent = 0;
    for (auto whole = static_cast<uint64_t>(magnitude); whole >= 10; whole /= 10) ++exponent;
    return exponent;
  }
  int exponent = -1;
  // Repeated division makes bound inexact, so a value near a power of ten can be guessed one off;
  // writeGeneral corrects that.
  for (double bound = 0.1; magnitude < bound && exponent > -4; bound /= 10) --exponent;
  return exponent;
}

}  // namespace

// Made aside first, then placed.
size_t number_text::writeFixedAside(const FixedFormat& format, double value, char* out) {
  char aside[kNumberTextRoom];
  size_t length;
  const bool finite = std::isfinite(value);
  if (!finite) {
    std::memcpy(aside, std::isnan(value) ? "nan" : "inf", 3);
    length = 3;
  } else {
    // At most 309 digits stand before the point, so the buffer must hold those, the point and the
    // precision. The sign is left to placeFixed.
    auto written = std::to_chars(aside, aside + sizeof aside, std::fabs(value),
                                 std::chars_format::fixed, format.precision);
    length = static_cast<size_t>(written.ptr - aside);
    if (format.precision == 0 && format.alternate) aside[length++] = '.';
  }
  return placeFixed(format, value, finite, length, out,
                    [&](char* at) { std::copy_n(aside, length, at); });
}

size_t writeFixed(const FixedFormat& format, double value, char* out) {
  return writeFixedInline(format, value, out);
}

size_t writeGeneral(double value, char* out) {
  const double magnitude = std::fabs(value);
  char* at = out;
  if (magnitude == 0.0) {
    if (std::signbit(value)) *at++ = '-';
    *at++ = '0';
    return static_cast<size_t>(at - out);
  }
  // Six significant digits: from an "e" exponent X of -4 to 5, 5 - X places
  // without trailing zeros.
  if (magnitude >= 0.0001 && magnitude < 1e6) {
    int exponent = guessExponent(magnitude);
    for (int attempt = 0; attempt < 3 && exponent >= -4 && exponent <= 5; ++attempt) {
      const int places = 5 - exponent;
      uint64_t whole;
      if (!roundScaled(magnitude, places, whole)) break;
      // Rounding can carry into a seventh digit: 9.999996 scales to 1000000 with 5 places, then to
      // 100000 with 4, and ends as "10".
      if (whole >= 1000000) {
        ++exponent;
        continue;
      }
      if (whole < 100000) {
        --exponent;
        continue;
      }
      if (std::signbit(value)) *at++ = '-';
      size_t length = writeScaled(whole, places, places > 0, at);
      // Without a point the zeros are significant: stripping them would turn 100000 into 1.
      if (places > 0) {
        while (at[length - 1] == '0') --length;
        if (at[length - 1] == '.') --length;
      }
      return static_cast<size_t>(at - out) + length;
    }
  }
  // Also takes 999999.7, whose exponent rounds up to 6, giving "1e+06".
  auto written = std::to_chars(out, out + 32, value, std::chars_format::general, 6);
  return static_cast<size_t>(written.ptr - out);
}

}  // namespace vantorell
