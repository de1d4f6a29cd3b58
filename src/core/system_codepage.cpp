// The code pages of --codepage as iconv reads them.
#ifndef _WIN32

#include <iconv.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>

#include "core/codepage.h"

namespace vantorell {

namespace {

bool isNumber(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// What iconv makes of one byte of the code page, as UTF-32 characters, into
// out; returns how many, or nothing for an undefined byte. incomplete is set when the
// byte only begins a longer sequence, as in a code page of more than one byte
// a character.
std::optional<size_t> convertByte(iconv_t cd, unsigned char byte, char32_t (&out)[8],
                                  bool& incomplete) {
  iconv(cd, nullptr, nullptr, nullptr, nullptr);  // the initial shift state
  char in = static_cast<char>(byte);
  char* inPointer = &in;
  char* outPointer = reinterpret_cast<char*>(out);
  size_t inLeft = 1, outLeft = sizeof out;
  size_t result = iconv(cd, &inPointer, &inLeft, &outPointer, &outLeft);
  incomplete = result == static_cast<size_t>(-1) && errno != EILSEQ;
  if (result == static_cast<size_t>(-1)) return std::nullopt;
  iconv(cd, nullptr, nullptr, &outPointer, &outLeft);  // what a stateful code page still holds
  return (sizeof out - outLeft) / sizeof(char32_t);
}

}  // namespace

SystemCodePage readSystemCodePage(const std::string& name,
                                  std::array<std::optional<char32_t>, 256>& codes) {
  // UTF-32 in this machine's byte order, without a byte-order mark.
  const char* utf32 = std::endian::native == std::endian::little ? "UTF-32LE" : "UTF-32BE";
  iconv_t cd = iconv_open(utf32, name.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1) && isNumber(name)) {
    cd = iconv_open(utf32, ("CP" + name).c_str());
  }
  if (cd == reinterpret_cast<iconv_t>(-1)) return SystemCodePage::Unknown;
  SystemCodePage found = SystemCodePage::Read;
  for (int byte = 0; byte < 256; ++byte) {
    char32_t converted[8];
    bool incomplete = false;
    auto count = convertByte(cd, static_cast<unsigned char>(byte), converted, incomplete);
    if (incomplete || (count && *count != 1)) found = SystemCodePage::NotSingleByte;
    codes[byte] = count == 1 ? std::optional<char32_t>(converted[0]) : std::nullopt;
  }
  iconv_close(cd);
  return found;
}

}  // namespace vantorell

#endif  // _WIN32
