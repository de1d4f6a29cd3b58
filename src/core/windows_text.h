// Windows speaks UTF-16 in its names, its command line and its console; the
// program speaks UTF-8. These convert between the two.
#pragma once
#ifdef _WIN32

#include <cstddef>
#include <string>
#include <string_view>

namespace vantorell {

// The UTF-16 form of a name: read as UTF-8, or, when its bytes are not
// UTF-8, in the ANSI code page, as a Windows program reads a narrow name.
std::wstring wideName(std::string_view name);

// The UTF-8 form of UTF-16 text; a lone surrogate becomes U+FFFD.
std::string utf8Of(std::wstring_view text);

// The length of the start of text that ends with no UTF-8 sequence cut off;
// the rest waits for the bytes that complete it.
size_t completeUtf8(std::string_view text);

}  // namespace vantorell

#endif  // _WIN32
