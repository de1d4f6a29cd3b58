// The number texts are written without the standard formatted output, so
// they are compared with it here, digit for digit, over flags, widths,
// precisions and values chosen to reach every path: exact decimals, values
// next to a rounding tie, exact ties (rounded to even), the largest and
// smallest doubles, negative zero, infinities and NaN.
#include "fields/number_text.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace vantorell {
namespace {

std::string printfFixed(const FixedFormat& f, double value) {
  std::string conversion = "%";
  if (f.leftAlign) conversion += '-';
  if (f.plusSign) conversion += '+';
  if (f.alternate) conversion += '#';
  if (f.zeroFill) conversion += '0';
  conversion += "*.*f";
  char text[2048];
  int length = std::snprintf(text, sizeof text, conversion.c_str(), f.width, f.precision, value);
  return std::string(text, static_cast<size_t>(length));
}

std::string fastFixed(const FixedFormat& f, double value) {
  char text[kNumberTextRoom];
  return std::string(text, writeFixed(f, value, text));
}

std::string printfGeneral(double value) {
  char text[64];
  int length = std::snprintf(text, sizeof text, "%g", value);
  return std::string(text, static_cast<size_t>(length));
}

std::string fastGeneral(double value) {
  char text[64];
  return std::string(text, writeGeneral(value, text));
}

std::vector<double> specialValues() {
  return {0.0,        -0.0,      std::nan(""), -std::nan(""), HUGE_VAL, -HUGE_VAL,     DBL_MAX,
          -DBL_MAX,   DBL_MIN,   DBL_TRUE_MIN,
          0.125,  // ties at two places: rounded to even
          0.375,      2.5,       0.5,          1.5,           -2.5,     1.005,         2.675,
          0.045,      1.0 / 3.0, -2.0 / 3.0,   0.1,           123456.5, 999999.5,      999999.4,
          9999995.0,  9.9999996, 9.999995,     99999.95,      0.0001,   0.00009999995, 0.000099999,
          0.00001,    1e22,      1e23,         0x1p52 - 0.5,  0x1p52,   0x1p53 + 2,    81328.5,
          874.5 * 93, -2.05,     3.0,          100.0};
}

// Decimals, values next to them and next to the ties between them, and raw
// bit patterns, all from a fixed seed.
std::vector<double> generatedValues(size_t count) {
  std::mt19937_64 random(20261222);
  std::vector<double> values;
  for (size_t i = 0; values.size() < count; ++i) {
    uint64_t bits = random();
    int places = static_cast<int>(bits % 9);
    double scale = std::pow(10.0, places);
    auto whole = static_cast<double>((bits >> 8) % 100000000);
    switch (i % 5) {
      case 0:
        values.push_back(whole / scale);
        break;
      case 1:
        values.push_back((whole + 0.5) / scale);
        break;
      case 2:
        values.push_back(std::nextafter((whole + 0.5) / scale, HUGE_VAL));
        values.push_back(std::nextafter((whole + 0.5) / scale, -HUGE_VAL));
        break;
      case 3: {
        double v;
        std::memcpy(&v, &bits, sizeof v);
        values.push_back(v);
        break;
      }
      default:
        values.push_back(-static_cast<double>(bits % 4000) * 0.25);
    }
  }
  return values;
}

TEST(NumberText, FixedMatchesPrintfForEveryFlagAndWidth) {
  const int widths[] = {0, 1, 7, 12, 40, 599};
  const int precisions[] = {6, 0, 2, 3};
  for (int flags = 0; flags < 16; ++flags) {
    for (int width : widths) {
      for (int precision : precisions) {
        FixedFormat f;
        f.leftAlign = flags & 1;
        f.plusSign = flags & 2;
        f.alternate = flags & 4;
        f.zeroFill = flags & 8;
        f.width = width;
        f.precision = precision;
        for (double v : specialValues()) {
          ASSERT_EQ(fastFixed(f, v), printfFixed(f, v))
              << "flags " << flags << " width " << width << " precision " << precision << " value "
              << std::hexfloat << v;
        }
      }
    }
  }
}

TEST(NumberText, FixedMatchesPrintfForManyValuesAndPrecisions) {
  std::vector<double> values = specialValues();
  std::vector<double> generated = generatedValues(3000);
  values.insert(values.end(), generated.begin(), generated.end());
  std::vector<int> precisions;
  for (int p = 0; p <= 24; ++p) precisions.push_back(p);
  precisions.insert(precisions.end(), {30, 60, 599});
  for (int precision : precisions) {
    FixedFormat f;
    f.precision = precision;
    for (double v : values) {
      ASSERT_EQ(fastFixed(f, v), printfFixed(f, v))
          << "precision " << precision << " value " << std::hexfloat << v;
    }
  }
}

// Every count of digits of a rounded whole number, at the powers of ten
// where the count changes and next to them.
TEST(NumberText, FixedMatchesPrintfAtEveryDigitCount) {
  for (int precision = 0; precision <= 3; ++precision) {
    FixedFormat f;
    f.precision = precision;
    double power = 1.0;
    for (int exponent = 0; exponent <= 17; ++exponent, power *= 10.0) {
      for (double v : {power - 1.0, power, power + 1.0, power - 0.25, std::nextafter(power, 0.0)}) {
        ASSERT_EQ(fastFixed(f, v), printfFixed(f, v))
            << "precision " << precision << " value " << std::hexfloat << v;
      }
    }
  }
}

TEST(NumberText, GeneralMatchesPrintf) {
  std::vector<double> values = specialValues();
  std::vector<double> generated = generatedValues(30000);
  values.insert(values.end(), generated.begin(), generated.end());
  // The edges of the fixed style, where the exponent moves as digits round up.
  for (double edge : {1e-4, 1e-3, 0.1, 1.0, 10.0, 1e5, 1e6}) {
    for (double factor : {0.9999995, 0.99999949, 0.99999951, 1.0, 1.0000005}) {
      values.push_back(edge * factor);
      values.push_back(std::nextafter(edge * factor, 0.0));
      values.push_back(-edge * factor);
    }
  }
  for (double v : values) {
    ASSERT_EQ(fastGeneral(v), printfGeneral(v)) << std::hexfloat << v;
  }
}

}  // namespace
}  // namespace vantorell
