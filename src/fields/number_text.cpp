#include "fields/number_text.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace vantorell {

namespace {

// Writes count copies of c from at on and returns at + count.
char* fillWith(char* at, size_t count, char c) {
  std::memset(at, c, count);
  return at + count;
}

// The powers of ten that a double holds exactly.
constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                   1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int kExactPowers = sizeof kPowersOfTen / sizeof kPowersOfTen[0];

// The powers of ten as whole numbers, up to the largest below 2^64.
constexpr auto kWholePowers = [] {
  std::array<uint64_t, 20> powers{};
  uint64_t power = 1;
  for (uint64_t& p : powers) {
    p = power;
    power *= 10;
  }
  return powers;
}();

// Below this, whole numbers and the halves between them are all doubles.
constexpr double kWholeLimit = 0x1p52;

// Rounds magnitude * 10^places to the nearest whole number as the exact
// decimal expansion would be; false for a tie and for products too large.
bool roundScaled(double magnitude, int places, uint64_t& whole) {
  if (places < 0 || places >= kExactPowers) return false;
  const double m = magnitude * kPowersOfTen[places];
  if (!(m < kWholeLimit)) return false;
  // m is not negative, so truncating is taking the floor; below 2^52 it is
  // exact in a signed conversion, which needs none of the unsigned one's steps.
  const auto below = static_cast<int64_t>(m);
  const double fraction = m - static_cast<double>(below);
  if (fraction == 0.5) return false;
  whole = static_cast<uint64_t>(below) + (fraction > 0.5 ? 1 : 0);
  return true;
}

// "00" to "99", so that digits are made two at a time.
constexpr auto kDigitPairs = [] {
  std::array<char, 200> pairs{};
  for (int i = 0; i < 100; ++i) {
    pairs[2 * i] = static_cast<char>('0' + i / 10);
    pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}();

// The length of whole written with a point before its last `places` digits
// and at least one digit before the point; without the point when point is
// false.
size_t scaledLength(uint64_t whole, int places, bool point) {
  // bits * 1233 / 4096 is the number of digits or one fewer; or-ing in 1
  // counts 0 as one digit and changes no other count.
  const uint64_t odd = whole | 1;
  const auto fewer = static_cast<size_t>((std::bit_width(odd) * 1233) >> 12);
  const size_t digits = fewer + (odd >= kWholePowers[fewer] ? 1 : 0);
  return std::max(digits, static_cast<size_t>(places) + 1) + (point ? 1 : 0);
}

// Writes whole as scaledLength measures it, backwards from end, two digits
// at a time; the digits run out into the zeros that the places ask for.
void writeScaledBefore(uint64_t whole, int places, bool point, char* end) {
  char* at = end;
  int fraction = places;
  for (; fraction >= 2; fraction -= 2) {
    at -= 2;
    std::memcpy(at, &kDigitPairs[2 * (whole % 100)], 2);
    whole /= 100;
  }
  if (fraction == 1) {
    *--at = static_cast<char>('0' + whole % 10);
    whole /= 10;
  }
  if (point) *--at = '.';
  while (whole >= 10000) {  // four digits a step: half the divisions
    const uint64_t four = whole % 10000;
    whole /= 10000;
    at -= 4;
    std::memcpy(at, &kDigitPairs[2 * (four / 100)], 2);
    std::memcpy(at + 2, &kDigitPairs[2 * (four % 100)], 2);
  }
  if (whole >= 100) {
    at -= 2;
    std::memcpy(at, &kDigitPairs[2 * (whole % 100)], 2);
    whole /= 100;
  }
  if (whole >= 10) {
    at -= 2;
    std::memcpy(at, &kDigitPairs[2 * whole], 2);
  } else {
    *--at = static_cast<char>('0' + whole);
  }
}

// Writes into out the fill and the sign that the format asks for around
// length characters of digits, which digits(at) writes at `at`, and returns
// the text's length. finite is false for an infinity and a NaN.
template <typename Digits>
size_t placeFixed(const FixedFormat& format, double value, bool finite, size_t length, char* out,
                  Digits digits) {
  const char sign = std::signbit(value) ? '-' : (format.plusSign ? '+' : '\0');
  const size_t used = length + (sign != '\0' ? 1 : 0);
  const auto width = static_cast<size_t>(std::max(format.width, 0));
  const size_t fill = width > used ? width - used : 0;
  // Infinity and NaN are filled with blanks even under the "0" flag.
  const bool zeros = format.zeroFill && finite && !format.leftAlign;
  char* at = out;
  if (!format.leftAlign && !zeros) at = fillWith(at, fill, ' ');
  if (sign != '\0') *at++ = sign;
  if (zeros) at = fillWith(at, fill, '0');
  digits(at);
  at += length;
  if (format.leftAlign) at = fillWith(at, fill, ' ');
  return static_cast<size_t>(at - out);
}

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

size_t writeFixed(const FixedFormat& format, double value, char* out) {
  const int precision = format.precision;
  uint64_t whole = 0;
  if (std::isfinite(value) && roundScaled(std::fabs(value), precision, whole)) {
    // Rounded to a whole number of places, the value is written in place.
    const bool point = precision > 0 || format.alternate;
    const size_t length = scaledLength(whole, precision, point);
    return placeFixed(format, value, true, length, out,
                      [&](char* at) { writeScaledBefore(whole, precision, point, at + length); });
  }
  // An infinity, a NaN, a tie or a value too large: the library's text, placed.
  char made[kNumberTextRoom];
  size_t length;
  const bool finite = std::isfinite(value);
  if (!finite) {
    std::memcpy(made, std::isnan(value) ? "nan" : "inf", 3);
    length = 3;
  } else {
    auto written = std::to_chars(made, made + sizeof made, std::fabs(value),
                                 std::chars_format::fixed, format.precision);
    length = static_cast<size_t>(written.ptr - made);
    if (format.precision == 0 && format.alternate) made[length++] = '.';
  }
  return placeFixed(format, value, finite, length, out,
                    [&](char* at) { std::copy_n(made, length, at); });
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
