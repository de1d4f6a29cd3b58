#include "core/scan.h"

#include <algorithm>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace vantorell::scan {

namespace {

#ifdef __SSE2__
inline __m128i load(const char* at) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}
#endif

}  // namespace

void ByteSet::add(char c) {
  auto byte = static_cast<unsigned char>(c);
  if (member_[byte]) return;
  member_[byte] = true;
  if (count_ < kFastMembers) few_[count_] = byte;
  ++count_;
}

size_t findByte(std::string_view text, size_t from, size_t to, char c) {
  if (from >= to) return to;
  const void* hit = std::memchr(text.data() + from, c, to - from);
  return hit == nullptr ? to : static_cast<size_t>(static_cast<const char*>(hit) - text.data());
}

size_t findLastByte(std::string_view text, size_t to, char c) {
  const void* hit = memrchr(text.data(), c, std::min(to, text.size()));
  return hit == nullptr ? npos : static_cast<size_t>(static_cast<const char*>(hit) - text.data());
}

size_t findAnyOf(std::string_view text, size_t from, size_t to, const ByteSet& set) {
  if (set.empty()) return to;
  if (set.size() == 1) return findByte(text, from, to, static_cast<char>(set.few()[0]));
  const char* data = text.data();
  size_t at = from;
#ifdef __SSE2__
  if (set.size() <= ByteSet::kFastMembers) {
    __m128i wanted[ByteSet::kFastMembers];
    for (size_t i = 0; i < ByteSet::kFastMembers; ++i) {
      // Repeating a member leaves the set as it is.
      wanted[i] = _mm_set1_epi8(static_cast<char>(set.few()[std::min(i, set.size() - 1)]));
    }
    for (; at + 16 <= to; at += 16) {
      __m128i block = load(data + at);
      __m128i any = _mm_cmpeq_epi8(block, wanted[0]);
      for (size_t i = 1; i < ByteSet::kFastMembers; ++i) {
        any = _mm_or_si128(any, _mm_cmpeq_epi8(block, wanted[i]));
      }
      auto mask = static_cast<unsigned>(_mm_movemask_epi8(any));
      if (mask != 0) return at + static_cast<size_t>(__builtin_ctz(mask));
    }
  }
#endif
  while (at < to && !set.contains(data[at])) ++at;
  return at;
}

size_t findDoubled(std::string_view text, size_t from, char c) {
  const char* data = text.data();
  const size_t n = text.size();
  size_t at = from;
#ifdef __SSE2__
  const __m128i wanted = _mm_set1_epi8(c);
  // Each block is compared with itself shifted by one, so it reads one byte
  // beyond the block.
  for (; at + 17 <= n; at += 16) {
    __m128i pairs = _mm_and_si128(_mm_cmpeq_epi8(load(data + at), wanted),
                                  _mm_cmpeq_epi8(load(data + at + 1), wanted));
    auto mask = static_cast<unsigned>(_mm_movemask_epi8(pairs));
    if (mask != 0) return at + static_cast<size_t>(__builtin_ctz(mask));
  }
#endif
  for (; at + 1 < n; ++at) {
    if (data[at] == c && data[at + 1] == c) return at;
  }
  return npos;
}

size_t findHighByte(std::string_view text, size_t from, size_t to) {
  const char* data = text.data();
  size_t at = from;
#ifdef __SSE2__
  // Long ASCII runs are the common case: 64 bytes a step, then the block of
  // 16 that holds the high byte.
  for (; at + 64 <= to; at += 64) {
    __m128i any = _mm_or_si128(_mm_or_si128(load(data + at), load(data + at + 16)),
                               _mm_or_si128(load(data + at + 32), load(data + at + 48)));
    if (_mm_movemask_epi8(any) != 0) break;
  }
  for (; at + 16 <= to; at += 16) {
    auto mask = static_cast<unsigned>(_mm_movemask_epi8(load(data + at)));  // the high bits
    if (mask != 0) return at + static_cast<size_t>(__builtin_ctz(mask));
  }
#endif
  while (at < to && static_cast<unsigned char>(data[at]) < 0x80) ++at;
  return at;
}

size_t countByte(std::string_view text, char c) {
  return static_cast<size_t>(std::count(text.begin(), text.end(), c));
}

}  // namespace vantorell::scan
