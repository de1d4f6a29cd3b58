// The code pages of --codepage as Windows' own conversion reads them.
#ifdef _WIN32

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <string_view>

#include "core/codepage.h"

namespace vantorell {

namespace {

// The number in text, if it is all digits and fits a code page's number.
std::optional<UINT> numberOf(std::string_view text) {
  if (text.empty() || text.size() > 5) return std::nullopt;
  UINT number = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    number = number * 10 + static_cast<UINT>(c - '0');
  }
  return number;
}

// The number of the code page a name gives: the number alone, or after
// CP, IBM or WINDOWS-; ISO-8859-N; a few names of their own (the Unicode
// forms among them), whatever the case.
std::optional<UINT> codePageNumber(std::string name) {
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  std::string_view text = name;
  // The Unicode forms, and names of other pages that iconv also knows.
  static constexpr std::pair<std::string_view, UINT> kNamed[] = {
      {"UTF-8", CP_UTF8},  {"UTF8", CP_UTF8},   {"UTF-7", CP_UTF7}, {"UTF-16", 1200},
      {"UTF-16LE", 1200},  {"UTF-16BE", 1201},  {"UTF-32", 12000},  {"UTF-32LE", 12000},
      {"UTF-32BE", 12001}, {"US-ASCII", 20127}, {"ASCII", 20127},   {"LATIN1", 28591},
      {"KOI8-R", 20866},   {"KOI8-U", 21866},   {"SHIFT_JIS", 932}, {"SJIS", 932},
      {"GBK", 936},        {"BIG5", 950},       {"EUC-KR", 949},    {"EUC-JP", 20932}};
  for (const auto& [spelling, number] : kNamed) {
    if (text == spelling) return number;
  }
  if (text.starts_with("ISO-8859-")) {
    auto part = numberOf(text.substr(9));
    if (part && *part >= 1 && *part <= 16) return 28590 + *part;
    return std::nullopt;
  }
  for (std::string_view prefix : {"CP", "IBM", "WINDOWS-"}) {
    if (text.starts_with(prefix)) return numberOf(text.substr(prefix.size()));
  }
  return numberOf(text);
}

}  // namespace

SystemCodePage readSystemCodePage(const std::string& name,
                                  std::array<std::optional<char32_t>, 256>& codes) {
  std::optional<UINT> number = codePageNumber(name);
  if (!number) return SystemCodePage::Unknown;
  // The Unicode forms are known, but none has a byte a character.
  if (*number == CP_UTF8 || *number == CP_UTF7 || (*number >= 1200 && *number <= 1201) ||
      (*number >= 12000 && *number <= 12001)) {
    return SystemCodePage::NotSingleByte;
  }
  CPINFOEXW info{};
  if (!IsValidCodePage(*number) || !GetCPInfoExW(*number, 0, &info)) {
    return SystemCodePage::Unknown;
  }
  if (info.MaxCharSize != 1) return SystemCodePage::NotSingleByte;
  for (int byte = 0; byte < 256; ++byte) {
    char in = static_cast<char>(byte);
    wchar_t out[4];
    int count = MultiByteToWideChar(*number, MB_ERR_INVALID_CHARS, &in, 1, out, 4);
    if (count == 1 && !IS_HIGH_SURROGATE(out[0]) && !IS_LOW_SURROGATE(out[0])) {
      codes[byte] = static_cast<char32_t>(out[0]);
    } else if (count == 2 && IS_SURROGATE_PAIR(out[0], out[1])) {
      codes[byte] = 0x10000 + ((static_cast<char32_t>(out[0]) - 0xD800) << 10) +
                    (static_cast<char32_t>(out[1]) - 0xDC00);
    } else if (count > 1) {
      return SystemCodePage::NotSingleByte;
    } else {
      codes[byte] = std::nullopt;  // a byte the page leaves undefined
    }
  }
  return SystemCodePage::Read;
}

}  // namespace vantorell

#endif  // _WIN32
