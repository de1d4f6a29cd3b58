// The searches of the line scanner, a block of 16 bytes at a time.
#pragma once

#include <cstddef>
#include <string_view>

namespace vantorell {

// The first position from from on where c stands twice in a row, or npos.
// For a doubled character this is where the forward scan of findText stops.
size_t findDoubled(std::string_view text, size_t from, char c);

// The first position from from on that holds a '[' or a tab, or the end.
size_t nextBracketOrTab(std::string_view text, size_t from);

}  // namespace vantorell
