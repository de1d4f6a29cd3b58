// The searches of the line scanner, a block of 16 bytes at a time. They run
// for every field of every line, so they are inline.
#pragma once

#include <cstddef>
#include <string_view>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace vantorell {

namespace marks_detail {

#ifdef __SSE2__
inline __m128i load(const char* at) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}
#endif

}  // namespace marks_detail

// The first position from from on where c stands twice in a row, or npos.
// For a doubled character this is where the forward scan of findText stops.
inline size_t findDoubled(std::string_view text, size_t from, char c) {
  const char* data = text.data();
  const size_t n = text.size();
  size_t at = from;
#ifdef __SSE2__
  const __m128i wanted = _mm_set1_epi8(c);
  // Each block is compared with itself shifted by one, so it reads one byte
  // beyond the block.
  for (; at + 17 <= n; at += 16) {
    __m128i pairs = _mm_and_si128(_mm_cmpeq_epi8(marks_detail::load(data + at), wanted),
                                  _mm_cmpeq_epi8(marks_detail::load(data + at + 1), wanted));
    auto mask = static_cast<unsigned>(_mm_movemask_epi8(pairs));
    if (mask != 0) return at + static_cast<size_t>(__builtin_ctz(mask));
  }
#endif
  for (; at + 1 < n; ++at) {
    if (data[at] == c && data[at + 1] == c) return at;
  }
  return std::string_view::npos;
}

// The first position from from on that holds a '[' or a tab, or the end.
inline size_t nextBracketOrTab(std::string_view text, size_t from) {
  const char* data = text.data();
  const size_t n = text.size();
  size_t at = from;
#ifdef __SSE2__
  const __m128i bracket = _mm_set1_epi8('[');
  const __m128i tab = _mm_set1_epi8('\t');
  for (; at + 16 <= n; at += 16) {
    __m128i block = marks_detail::load(data + at);
    auto mask = static_cast<unsigned>(_mm_movemask_epi8(
        _mm_or_si128(_mm_cmpeq_epi8(block, bracket), _mm_cmpeq_epi8(block, tab))));
    if (mask != 0) return at + static_cast<size_t>(__builtin_ctz(mask));
  }
#endif
  while (at < n && data[at] != '[' && data[at] != '\t') ++at;
  return at;
}

}  // namespace vantorell
