#include "core/scan.h"

#include <algorithm>
#include <cstring>

// The block scans use SSE2 where the target has it; VANTORELL_SCALAR_SCANS
// builds the byte-by-byte road everywhere, which CI builds and tests too.
#if defined(__SSE2__) && !defined(VANTORELL_SCALAR_SCANS)
#define VANTORELL_BLOCK_SCANS 1
#include <emmintrin.h>
#else
#define VANTORELL_BLOCK_SCANS 0
#endif

namespace vantorell::scan {

namespace {

#if VANTORELL_BLOCK_SCANS
inline __m128i load(const char* at) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}

// The bits of the members of a set of Members members among the 16 bytes at
// a position.
template <size_t Members>
struct BlockMembers {
  __m128i wanted[Members];

  explicit BlockMembers(const ByteSet& set) {
    for (size_t i = 0; i < Members; ++i) {
      wanted[i] = load(reinterpret_cast<const char*>(set.spread()[i].data()));
    }
  }
  unsigned at(const char* data) const {
    const __m128i block = load(data);
    __m128i any = _mm_cmpeq_epi8(block, wanted[0]);
    for (size_t i = 1; i < Members; ++i) any = _mm_or_si128(any, _mm_cmpeq_epi8(block, wanted[i]));
    return static_cast<unsigned>(_mm_movemask_epi8(any));
  }
};

// findAnyOf for a set of Members members, in a text of a block or more.
template <size_t Members>
size_t findAnyOfBlocks(std::string_view text, size_t at, size_t to, const ByteSet& set) {
  const BlockMembers<Members> members(set);
  const char* data = text.data();
  for (; at + 16 <= to; at += 16) {
    if (unsigned mask = members.at(data + at)) return at + static_cast<size_t>(__builtin_ctz(mask));
  }
  if (at == to) return to;
  // The block that ends at to, less its bytes before at, which hold no member.
  const unsigned mask = members.at(data + to - 16) >> (at + 16 - to);
  return mask != 0 ? at + static_cast<size_t>(__builtin_ctz(mask)) : to;
}
#endif

// The positions in the 64 bytes at `at` that hold c, as bits; a block that
// ends early has its missing bytes left out.
inline uint64_t positionsOf(const char* at, size_t bytes, char c) {
  uint64_t mask = 0;
  size_t i = 0;
#if VANTORELL_BLOCK_SCANS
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
#if VANTORELL_BLOCK_SCANS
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

#if VANTORELL_BLOCK_SCANS
// findMembers over [at, to), to at least 16, for a set of Members members.
template <size_t Members>
size_t findMembersInBlocks(const char* data, size_t at, size_t to, const ByteSet& set,
                           size_t* places) {
  const BlockMembers<Members> members(set);
  size_t count = 0;
  auto takeAll = [&](unsigned mask, size_t base) {
    for (; mask != 0; mask &= mask - 1) {
      places[count++] = base + static_cast<size_t>(__builtin_ctz(mask));
    }
  };
  for (; at + 16 <= to; at += 16) takeAll(members.at(data + at), at);
  if (at < to) takeAll(members.at(data + to - 16) >> (at + 16 - to), at);
  return count;
}
#endif

// findDoubled a byte at a time, for a short text: a byte other than c rules
// out the pairs at it and before it.
size_t findDoubledBytewise(std::string_view text, size_t from, char c) {
  for (size_t at = from; at + 1 < text.size();) {
    if (text[at + 1] != c) {
      at += 2;
    } else if (text[at] == c) {
      return at;
    } else {
      ++at;
    }
  }
  return npos;
}

}  // namespace

size_t findNearByte(std::string_view text, size_t from, size_t to, char c) {
  if (from >= to) return to;
#if VANTORELL_BLOCK_SCANS
  // The first five blocks (or the one block of a short span) are looked at
  // before the library's scan.
  const __m128i wanted = _mm_set1_epi8(c);
  auto matches = [&](size_t start) { return _mm_cmpeq_epi8(load(text.data() + start), wanted); };
  auto first = [](__m128i m) { return static_cast<unsigned>(_mm_movemask_epi8(m)); };
  if (to - from >= 64) {
    if (const unsigned held = first(matches(from))) {
      return from + static_cast<size_t>(__builtin_ctz(held));
    }
    const __m128i a = matches(from + 16), b = matches(from + 32), d = matches(from + 48);
    if (first(_mm_or_si128(_mm_or_si128(a, b), d)) != 0) {
      const uint64_t held = first(a) | uint64_t{first(b)} << 16 | uint64_t{first(d)} << 32;
      return from + 16 + static_cast<size_t>(__builtin_ctzll(held));
    }
    from += 64;
    // A line a little longer than the blocks looked at ends in the next one.
    if (to - from >= 16) {
      if (const unsigned held = first(matches(from))) {
        return from + static_cast<size_t>(__builtin_ctz(held));
      }
      from += 16;
    }
  } else if (text.size() >= 16 && to - from < 16) {
    // The block that holds the span: from on, or the text's last block.
    const size_t start = std::min(from, text.size() - 16);
    const unsigned within = (first(matches(start)) >> (from - start)) & ((1u << (to - from)) - 1);
    return within != 0 ? from + static_cast<size_t>(__builtin_ctz(within)) : to;
  }
#endif
  return findByte(text, from, to, c);
}

unsigned positionsInFirstBlock(std::string_view text, size_t n, char c) {
#if VANTORELL_BLOCK_SCANS
  if (text.size() >= 16) {
    const auto held = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(load(text.data()), _mm_set1_epi8(c))));
    return held & ((1u << n) - 1);
  }
#endif
  unsigned held = 0;
  for (size_t i = 0; i < n; ++i) held |= static_cast<unsigned>(text[i] == c) << i;
  return held;
}

size_t findAnyOf(std::string_view text, size_t from, size_t to, const ByteSet& set) {
  if (from >= to) return to;
#if VANTORELL_BLOCK_SCANS
  if (to >= 16) {
    switch (set.size()) {
      case 0:
        return to;
      case 1:
        return findByte(text, from, to, static_cast<char>(set.few()[0]));
      case 2:
        return findAnyOfBlocks<2>(text, from, to, set);
      case 3:
        return findAnyOfBlocks<3>(text, from, to, set);
      case 4:
        return findAnyOfBlocks<4>(text, from, to, set);
      default:
        break;
    }
  }
#endif
  const char* data = text.data();
  while (from < to && !set.contains(data[from])) ++from;
  return from;
}

size_t findMembers(std::string_view text, size_t from, size_t to, const ByteSet& set,
                   size_t* places) {
  const char* data = text.data();
#if VANTORELL_BLOCK_SCANS
  static_assert(ByteSet::kFastMembers == 4, "a block scan for each size of a small set");
  if (to >= 16 && from < to) {
    switch (set.size()) {
      case 0:
        return 0;
      case 1:
        return findMembersInBlocks<1>(data, from, to, set, places);
      case 2:
        return findMembersInBlocks<2>(data, from, to, set, places);
      case 3:
        return findMembersInBlocks<3>(data, from, to, set, places);
      case 4:
        return findMembersInBlocks<4>(data, from, to, set, places);
      default:
        break;
    }
  }
#endif
  size_t count = 0;
  for (size_t at = from; at < to; ++at) {
    if (set.contains(data[at])) places[count++] = at;
  }
  return count;
}

size_t findDoubled(std::string_view text, size_t from, char c) {
#if VANTORELL_BLOCK_SCANS
  // A pair mostly stands a few bytes on, so the first two blocks (or the
  // text's last block, for a short rest), and a rest of two blocks after
  // them, are looked at before the search for each c.
  const __m128i wanted = _mm_set1_epi8(c);
  auto held16 = [&](const char* at) {
    return static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(load(at), wanted)));
  };
  if (from + 16 <= text.size()) {
    const char* at = text.data() + from;
    uint32_t held = held16(at);
    const bool two = from + 32 <= text.size();
    if (two) held |= held16(at + 16) << 16;
    if (const uint32_t pairs = held & (held >> 1)) {
      return from + static_cast<size_t>(__builtin_ctz(pairs));
    }
    from += two ? 31 : 15;
    // A rest of at most two blocks, as a line's mostly is, in the blocks that end the text.
    if (const size_t rest = text.size() - from; rest <= 32) {
      const char* end = text.data() + text.size();
      uint32_t tail = held16(end - 16) << 16;
      if (rest > 16) tail |= held16(end - 32);
      tail >>= 32 - rest;  // bit 0 stands for from
      const uint32_t pairs = tail & (tail >> 1);
      return pairs != 0 ? from + static_cast<size_t>(__builtin_ctz(pairs)) : npos;
    }
  } else if (text.size() >= 16) {
    if (from >= text.size()) return npos;
    const size_t start = text.size() - 16;
    const auto held = held16(text.data() + start) >> (from - start);
    const unsigned pairs = held & (held >> 1);
    return pairs != 0 ? from + static_cast<size_t>(__builtin_ctz(pairs)) : npos;
  } else {
    return findDoubledBytewise(text, from, c);  // a text shorter than a block
  }
#endif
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
#if VANTORELL_BLOCK_SCANS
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

Lines completeLines(std::string_view text, size_t to, char c, size_t limit) {
#if VANTORELL_BLOCK_SCANS
  // Where a line loop asks, to mostly stands in the first line, a few bytes
  // on, so the first 64 bytes are looked at first.
  if (to <= 64 && text.size() >= 64) {
    const __m128i wanted = _mm_set1_epi8(c);
    auto held = [&](size_t block) {
      return static_cast<uint64_t>(static_cast<uint32_t>(
          _mm_movemask_epi8(_mm_cmpeq_epi8(load(text.data() + 16 * block), wanted))));
    };
    uint64_t found = held(0) | held(1) << 16;
    if (to > 32) found |= held(2) << 32 | held(3) << 48;
    const uint64_t before = to == 64 ? ~uint64_t{0} : (uint64_t{1} << to) - 1;
    if ((found & before) == 0) return Lines{};
  }
#endif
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
#if VANTORELL_BLOCK_SCANS
  const __m128i wanted = _mm_set1_epi8(c);
  const __m128i zero = _mm_setzero_si128();
  __m128i counts = zero;  // per byte lane, at most 4 a block, emptied before it can overflow
#endif
  while (block + 64 <= n) {
    // At most 63 blocks before the counts are emptied.
    const size_t chunkEnd = block + 64 * std::min<size_t>(63, (n - block) / 64);
    for (; block < chunkEnd; block += 64) {
#if VANTORELL_BLOCK_SCANS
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
#if VANTORELL_BLOCK_SCANS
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
