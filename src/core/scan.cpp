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

// The first position in [at, to) whose byte is in set (which has Members
// members), or to; a block of 16 bytes at a time, to - at at least 16.
template <size_t Members>
size_t skipBlocks(std::string_view text, size_t at, size_t to, const ByteSet& set) {
  __m128i wanted[Members];
  for (size_t i = 0; i < Members; ++i) {
    wanted[i] = load(reinterpret_cast<const char*>(set.spread()[i].data()));
  }
  auto membersAt = [&](size_t start) {
    const __m128i block = load(text.data() + start);
    __m128i any = _mm_cmpeq_epi8(block, wanted[0]);
    for (size_t i = 1; i < Members; ++i) any = _mm_or_si128(any, _mm_cmpeq_epi8(block, wanted[i]));
    return static_cast<unsigned>(_mm_movemask_epi8(any));
  };
  for (; at + 16 <= to; at += 16) {
    if (unsigned mask = membersAt(at)) return at + static_cast<size_t>(__builtin_ctz(mask));
  }
  if (at == to) return to;
  // The last bytes as one block that overlaps bytes already seen, which hold no member.
  const unsigned mask = membersAt(to - 16);
  return mask != 0 ? to - 16 + static_cast<size_t>(__builtin_ctz(mask)) : to;
}
#endif

// The positions in the 64 bytes at `at` that hold c, as bits; a block that
// ends early has its missing bytes left out.
inline uint64_t positionsOf(const char* at, size_t bytes, char c) {
  uint64_t mask = 0;
  size_t i = 0;
#ifdef __SSE2__
  const __m128i wanted = _mm_set1_epi8(c);
  for (; i + 16 <= bytes; i += 16) {
    auto part = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(load(at + i), wanted)));
    mask |= static_cast<uint64_t>(part) << i;
  }
#endif
  for (; i < bytes; ++i) mask |= static_cast<uint64_t>(at[i] == c) << i;
  return mask;
}

// The positions in text[from, to) that hold c, as bits from from on; to -
// from below 64. The last block may be read beyond to, or before from,
// where text holds the bytes.
inline uint64_t positionsBefore(std::string_view text, size_t from, size_t to, char c) {
  const char* data = text.data();
  uint64_t mask = 0;
  size_t i = from;
#ifdef __SSE2__
  const __m128i wanted = _mm_set1_epi8(c);
  auto part = [&](size_t at) {
    return static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(load(data + at), wanted)));
  };
  for (; i + 16 <= to; i += 16) mask |= static_cast<uint64_t>(part(i)) << (i - from);
  if (i < to && i + 16 <= text.size()) {
    const uint32_t bits = part(i) & ((uint32_t{1} << (to - i)) - 1);
    return mask | static_cast<uint64_t>(bits) << (i - from);
  }
  if (i < to && to >= 16) {
    const uint32_t bits = part(to - 16) >> (16 - (to - i));
    return mask | static_cast<uint64_t>(bits) << (i - from);
  }
#endif
  for (; i < to; ++i) mask |= static_cast<uint64_t>(data[i] == c) << (i - from);
  return mask;
}

}  // namespace

size_t findAnyOfSeveral(std::string_view text, size_t from, size_t to, const ByteSet& set) {
#ifdef __SSE2__
  if (to - from >= 16) {
    switch (set.size()) {
      case 2:
        return skipBlocks<2>(text, from, to, set);
      case 3:
        return skipBlocks<3>(text, from, to, set);
      case 4:
        return skipBlocks<4>(text, from, to, set);
      default:
        break;
    }
  }
#endif
  const char* data = text.data();
  size_t at = from;
  while (at < to && !set.contains(data[at])) ++at;
  return at;
}

size_t findDoubledBeyond(std::string_view text, size_t from, char c) {
  const size_t n = text.size();
  if (from + 16 >= n) return findDoubledBytewise(text, from, c);  // a short rest
  for (size_t at = from; (at = findByte(text, at, n, c)) + 1 < n; ++at) {
    if (text[at + 1] == c) return at;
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

Lines completeLinesBeyond(std::string_view text, size_t to, char c, size_t limit) {
  const char* data = text.data();
  const size_t n = std::min(to, text.size());
  // A run longer than limit between two c leaves at least this many whole
  // blocks without c; only after so many is a run measured.
  const size_t longRunBlocks = limit < 127 ? 0 : (limit - 127) / 64 + 1;
  size_t cs = 0;     // the c found
  size_t extra = 0;  // the pieces that end without a c
  size_t lastBlockWithC = npos;
  // Where the run of bytes after the last c of the whole blocks begins.
  auto runStart = [&] {
    if (lastBlockWithC == npos) return size_t{0};
    const uint64_t mask = positionsOf(data + lastBlockWithC, 64, c);
    return lastBlockWithC + 64 - static_cast<size_t>(__builtin_clzll(mask));
  };
  size_t blocksWithout = 0;
  size_t block = 0;
#ifdef __SSE2__
  const __m128i wanted = _mm_set1_epi8(c);
  const __m128i zero = _mm_setzero_si128();
  __m128i counts = zero;  // per byte lane, at most 4 a block, emptied before it can overflow
#endif
  while (block + 64 <= n) {
    // At most 63 blocks before the counts are emptied.
    const size_t chunkEnd = block + 64 * std::min<size_t>(63, (n - block) / 64);
    for (; block < chunkEnd; block += 64) {
#ifdef __SSE2__
      const __m128i a = _mm_cmpeq_epi8(load(data + block), wanted);
      const __m128i b = _mm_cmpeq_epi8(load(data + block + 16), wanted);
      const __m128i d = _mm_cmpeq_epi8(load(data + block + 32), wanted);
      const __m128i e = _mm_cmpeq_epi8(load(data + block + 48), wanted);
      // A match is -1 in its lane, so the sum of four is negative where one
      // stands, and subtracting it counts them.
      const __m128i sum = _mm_add_epi8(_mm_add_epi8(a, b), _mm_add_epi8(d, e));
      counts = _mm_sub_epi8(counts, sum);
      const bool holdsC = _mm_movemask_epi8(sum) != 0;
#else
      const uint64_t mask = positionsOf(data + block, 64, c);
      const bool holdsC = mask != 0;
      for (uint64_t m = mask; m != 0; m &= m - 1) ++cs;
#endif
      if (!holdsC) {
        ++blocksWithout;
        continue;
      }
      if (blocksWithout >= longRunBlocks) {
        const size_t first = static_cast<size_t>(__builtin_ctzll(positionsOf(data + block, 64, c)));
        const size_t run = block + first + 1 - runStart();
        if (run > limit) extra += (run - 1) / limit;  // the pieces beyond the one its c ends
      }
      blocksWithout = 0;
      lastBlockWithC = block;
    }
#ifdef __SSE2__
    const __m128i sums = _mm_sad_epu8(counts, zero);
    cs += static_cast<size_t>(_mm_cvtsi128_si32(sums)) +
          static_cast<size_t>(_mm_cvtsi128_si32(_mm_unpackhi_epi64(sums, sums)));
    counts = zero;
#endif
  }
  // The bytes after the whole blocks, one c at a time.
  size_t start = runStart();
  for (uint64_t mask = positionsBefore(text, block, n, c); mask != 0; mask &= mask - 1) {
    const size_t end = block + static_cast<size_t>(__builtin_ctzll(mask));
    ++cs;
    if (end - start >= limit) extra += (end - start) / limit;  // lines are mostly shorter
    start = end + 1;
  }
  return Lines{start, cs + extra, cs};
}

}  // namespace vantorell::scan
