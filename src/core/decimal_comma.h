// Numbers written with a decimal comma, as answers give them where the comma
// is the decimal mark.
#pragma once

#include <string>
#include <string_view>

namespace vantorell {

// True when text, without the blanks around it, is a number written with a
// decimal comma: an optional sign, digits (in groups of three split by one
// kind of separator, "." or a blank, when split), a comma and digits, as
// "12,67", "1.234,56", "-0,5" or "1 234,56". Then pointForm, when given,
// receives text with the number written with a decimal point and no group
// separators ("1234.56"), the blanks around it kept.
bool readsAsDecimalComma(std::string_view text, std::string* pointForm = nullptr);

// Writes a decimal comma in place of every decimal point of a number text.
void useDecimalComma(char* number, size_t length);

}  // namespace vantorell
