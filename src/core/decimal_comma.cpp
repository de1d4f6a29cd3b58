/*
 * Recognises a number with a decimal comma in one left-to-right scan between the outer blanks, and
 * can rewrite it with a point; the opposite change is made in place and keeps the length.
 */
#include "core/decimal_comma.h"

#include <algorithm>

namespace vantorell {

namespace {

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

bool readsAsDecimalComma(std::string_view text, std::string* pointForm) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return false;
  const size_t last = text.find_last_not_of(' ');
  const std::string_view number = text.substr(first, last + 1 - first);
  size_t at = 0;
  if (at < number.size() && (number[at] == '-' || number[at] == '+')) ++at;
  const size_t wholeStart = at;
  while (at < number.size() && isDigit(number[at])) ++at;
  const size_t leading = at - wholeStart;
  if (leading == 0) return false;
  // Groups of three after a first group of one to three digits, split by one separator.
  char separator = 0;
  if (at < number.size() && (number[at] == '.' || number[at] == ' ')) {
    if (leading > 3) return false;
    separator = number[at];
    while (at < number.size() && number[at] == separator) {
      // The length test comes first, so no digit is read past the end. In "1.234,56" the group at
      // 1 moves at to 5, the comma.
      if (at + 3 >= number.size() || !isDigit(number[at + 1]) || !isDigit(number[at + 2]) ||
          !isDigit(number[at + 3])) {
        return false;
      }
      at += 4;
    }
    // A fourth digit in a group, as in "1.2345,6", is refused here.
    if (at < number.size() && isDigit(number[at])) return false;
  }
  // Also refuses a second kind of separator: "1.234 567,8" stops at the blank.
  if (at >= number.size() || number[at] != ',') return false;
  const size_t fraction = ++at;
  while (at < number.size() && isDigit(number[at])) ++at;
  // At least one digit must follow the comma, and nothing after those digits.
  if (at == fraction || at != number.size()) return false;
  if (pointForm != nullptr) {
    // Built apart from the target, so text may view the string that pointForm points to.
    std::string converted(text.substr(0, first));
    for (char c : number) {
      if (c == ',') {
        converted.push_back('.');
      } else if (c != separator || separator == 0) {
        converted.push_back(c);
      }
    }
    converted.append(text.substr(last + 1));
    *pointForm = std::move(converted);
  }
  return true;
}

void useDecimalComma(char* number, size_t length) {
  std::replace(number, number + length, '.', ',');
}

}  // namespace vantorell
