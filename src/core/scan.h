// Block scans: the searches through long texts that the line loop, the line
// scanner, the text search and the macro index share, a block of bytes at a
// time. Every caller that needs to look for bytes in a long text uses these.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string_view>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace vantorell::scan {

inline constexpr size_t npos = std::string_view::npos;

// A set of bytes to look for; the scans go fastest while it holds at most
// kFastMembers of them.
class ByteSet {
 public:
  static constexpr size_t kFastMembers = 4;

  constexpr ByteSet() = default;
  constexpr ByteSet(std::initializer_list<char> members) {
    for (char c : members) add(c);
  }
  constexpr void add(char c) {
    auto byte = static_cast<unsigned char>(c);
    if (member_[byte]) return;
    member_[byte] = true;
    if (count_ < kFastMembers) {
      few_[count_] = byte;
      spread_[count_].fill(byte);
    }
    ++count_;
  }
  constexpr bool contains(char c) const { return member_[static_cast<unsigned char>(c)]; }
  constexpr bool empty() const { return count_ == 0; }
  constexpr size_t size() const { return count_; }
  // The members, while there are at most kFastMembers of them.
  constexpr const std::array<unsigned char, kFastMembers>& few() const { return few_; }
  // The same members, each repeated over a block of 16 bytes, ready for a block scan.
  constexpr const std::array<std::array<unsigned char, 16>, kFastMembers>& spread() const {
    return spread_;
  }

 private:
  std::array<bool, 256> member_{};
  std::array<unsigned char, kFastMembers> few_{};
  std::array<std::array<unsigned char, 16>, kFastMembers> spread_{};
  size_t count_ = 0;
};

// The first position in [from, to) that holds c, or to.
inline size_t findByte(std::string_view text, size_t from, size_t to, char c) {
  if (from >= to) return to;
  const void* hit = std::memchr(text.data() + from, c, to - from);  // the library's widest scan
  return hit == nullptr ? to : static_cast<size_t>(static_cast<const char*>(hit) - text.data());
}

// findByte for a c that mostly stands a few blocks on, as a line end does:
// the first five blocks (or the one block of a short span) are looked at here.
inline size_t findNearByte(std::string_view text, size_t from, size_t to, char c) {
  if (from >= to) return to;
#ifdef __SSE2__
  const __m128i wanted = _mm_set1_epi8(c);
  auto matches = [&](size_t start) {
    return _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + start)),
                          wanted);
  };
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

// The positions among the first n bytes of text (n at most 16 and at most
// its size) that hold c, as bits: one block of a text of 16 bytes or more,
// the bytes one by one in a shorter one.
inline unsigned positionsInFirstBlock(std::string_view text, size_t n, char c) {
#ifdef __SSE2__
  if (text.size() >= 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data()));
    const auto held =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, _mm_set1_epi8(c))));
    return held & ((1u << n) - 1);
  }
#endif
  unsigned held = 0;
  for (size_t i = 0; i < n; ++i) held |= static_cast<unsigned>(text[i] == c) << i;
  return held;
}

// findAnyOf for a set of two members or more, from < to.
size_t findAnyOfSeveral(std::string_view text, size_t from, size_t to, const ByteSet& set);

#ifdef __SSE2__
// The positions, as bits, of the 16 bytes at `at` that are members of a set
// of at most kFastMembers members.
inline unsigned membersInBlock(const char* at, const ByteSet& set) {
  const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  __m128i any = _mm_setzero_si128();
  for (size_t i = 0; i < set.size(); ++i) {
    const auto* spread = reinterpret_cast<const __m128i*>(set.spread()[i].data());
    any = _mm_or_si128(any, _mm_cmpeq_epi8(block, _mm_loadu_si128(spread)));
  }
  return static_cast<unsigned>(_mm_movemask_epi8(any));
}
#endif

// The first position in [from, to) whose byte is in set, or to. A member
// mostly stands within a few bytes, so a small set's first two blocks (the
// last one ending at to, for a short span) are looked at here, and a text
// shorter than a block a byte at a time.
inline size_t findAnyOf(std::string_view text, size_t from, size_t to, const ByteSet& set) {
  if (set.empty() || from >= to) return to;
  if (set.size() == 1) return findByte(text, from, to, static_cast<char>(set.few()[0]));
#ifdef __SSE2__
  if (to - from >= 16 && set.size() <= ByteSet::kFastMembers) {
    if (const unsigned held = membersInBlock(text.data() + from, set))
      return from + static_cast<size_t>(__builtin_ctz(held));
    from += 16;
    if (to - from <= 16) {
      // The block that ends at to, less the bytes of it already looked at.
      const unsigned held = membersInBlock(text.data() + to - 16, set) >> (from + 16 - to);
      return held != 0 ? from + static_cast<size_t>(__builtin_ctz(held)) : to;
    }
    if (const unsigned held = membersInBlock(text.data() + from, set))
      return from + static_cast<size_t>(__builtin_ctz(held));
    from += 16;
  } else if (to < 16) {
    while (from < to && !set.contains(text[from])) ++from;  // a text shorter than a block
    return from;
  } else if (set.size() <= ByteSet::kFastMembers) {
    // A short span in a longer text: the block that ends at to, less its bytes before from.
    const unsigned held = membersInBlock(text.data() + to - 16, set) >> (from + 16 - to);
    return held != 0 ? from + static_cast<size_t>(__builtin_ctz(held)) : to;
  }
#endif
  return findAnyOfSeveral(text, from, to, set);
}

// False only when [from, to), at most 16 bytes of a text of 16 bytes or
// more, holds no byte of a set of at most kFastMembers members: one block,
// the one that ends at to where from is too near the text's end.
inline bool mayHoldAnyOf(std::string_view text, size_t from, size_t to, const ByteSet& set) {
#ifdef __SSE2__
  if (text.size() >= 16 && to - from <= 16 && set.size() <= ByteSet::kFastMembers) {
    const size_t start = std::min(from, text.size() - 16);
    const unsigned held = membersInBlock(text.data() + start, set) >> (from - start);
    return (held & ((1u << (to - from)) - 1)) != 0;
  }
#endif
  return true;
}

// findDoubled a byte at a time, for a short text: a byte other than c rules
// out the pairs at it and before it.
inline size_t findDoubledBytewise(std::string_view text, size_t from, char c) {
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

// findDoubled without the look at the first blocks; right from any from.
size_t findDoubledBeyond(std::string_view text, size_t from, char c);

// The first position from from on where c stands twice in a row, or npos.
// For a doubled character this is where the forward scan of findText stops.
// A pair mostly stands a few bytes on, so the first two blocks (or the
// text's last block, for a short rest), and a rest of two blocks after
// them, are looked at inline.
inline size_t findDoubled(std::string_view text, size_t from, char c) {
#ifdef __SSE2__
  const __m128i wanted = _mm_set1_epi8(c);
  if (from + 16 <= text.size()) {
    const auto* at = reinterpret_cast<const __m128i*>(text.data() + from);
    auto held =
        static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(at), wanted)));
    const bool two = from + 32 <= text.size();
    if (two) {
      held |=
          static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(at + 1), wanted)))
          << 16;
    }
    if (const uint32_t pairs = held & (held >> 1)) {
      return from + static_cast<size_t>(__builtin_ctz(pairs));
    }
    from += two ? 31 : 15;
    // A rest of at most two blocks, as a line's mostly is, in the blocks that end the text.
    if (const size_t rest = text.size() - from; rest <= 32) {
      const auto* end = reinterpret_cast<const __m128i*>(text.data() + text.size());
      uint32_t tail =
          static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(end - 1), wanted)))
          << 16;
      if (rest > 16) {
        tail |= static_cast<uint32_t>(
            _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(end - 2), wanted)));
      }
      tail >>= 32 - rest;  // bit 0 stands for from
      const uint32_t pairs = tail & (tail >> 1);
      return pairs != 0 ? from + static_cast<size_t>(__builtin_ctz(pairs)) : npos;
    }
  } else if (text.size() >= 16) {
    if (from >= text.size()) return npos;
    const size_t start = text.size() - 16;
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + start));
    const auto held =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, wanted))) >> (from - start);
    const unsigned pairs = held & (held >> 1);
    return pairs != 0 ? from + static_cast<size_t>(__builtin_ctz(pairs)) : npos;
  } else {
    return findDoubledBytewise(text, from, c);  // a text shorter than a block
  }
#endif
  return findDoubledBeyond(text, from, c);
}

// The first position in [from, to) whose byte is 0x80 or above, or to: where
// a run of ASCII text ends.
size_t findHighByte(std::string_view text, size_t from, size_t to);

// The complete lines at the front of text[0, to): those that end with a c
// before to, cut into pieces as a reader cuts them, after every c and after
// every limit bytes without one (limit at least 64).
struct Lines {
  size_t end = 0;     // just past the last c before to; 0 when there is none
  size_t pieces = 0;  // the pieces of text[0, end)
  size_t count = 0;   // how many times c occurs there
};

// completeLines without the look at the first bytes; right for any to.
Lines completeLinesBeyond(std::string_view text, size_t to, char c, size_t limit);

// The complete lines before to. Where a line loop asks, to mostly stands in
// the first line, a few bytes on, so the first 64 bytes are looked at here.
inline Lines completeLines(std::string_view text, size_t to, char c, size_t limit) {
#ifdef __SSE2__
  if (to <= 64 && text.size() >= 64) {
    const __m128i wanted = _mm_set1_epi8(c);
    const auto* data = reinterpret_cast<const __m128i*>(text.data());
    auto held = [&](size_t block) {
      return static_cast<uint64_t>(static_cast<uint32_t>(
          _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(data + block), wanted))));
    };
    uint64_t found = held(0) | held(1) << 16;
    if (to > 32) found |= held(2) << 32 | held(3) << 48;
    const uint64_t before = to == 64 ? ~uint64_t{0} : (uint64_t{1} << to) - 1;
    if ((found & before) == 0) return Lines{};
  }
#endif
  return completeLinesBeyond(text, to, c, limit);
}

#ifdef __SSE2__
// forEachMember over [at, to), to at least 16, for a set of Members members.
template <size_t Members, typename Visit>
inline void visitBlocks(const char* data, size_t at, size_t to, const ByteSet& set, Visit& visit) {
  __m128i wanted[Members];
  for (size_t i = 0; i < Members; ++i) {
    wanted[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(set.spread()[i].data()));
  }
  auto membersAt = [&](size_t start) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + start));
    __m128i any = _mm_cmpeq_epi8(block, wanted[0]);
    for (size_t i = 1; i < Members; ++i) any = _mm_or_si128(any, _mm_cmpeq_epi8(block, wanted[i]));
    return static_cast<unsigned>(_mm_movemask_epi8(any));
  };
  auto visitAll = [&](unsigned mask, size_t base) {
    for (; mask != 0; mask &= mask - 1) visit(base + static_cast<size_t>(__builtin_ctz(mask)));
  };
  for (; at + 16 <= to; at += 16) visitAll(membersAt(at), at);
  if (at < to) visitAll(membersAt(to - 16) >> (at + 16 - to), at);
}
#endif

// Calls visit(position) for every position in [from, to) whose byte is in
// set, in order; a small set is looked for a block at a time, from one mask.
template <typename Visit>
inline void forEachMember(std::string_view text, size_t from, size_t to, const ByteSet& set,
                          Visit visit) {
  const char* data = text.data();
#ifdef __SSE2__
  static_assert(ByteSet::kFastMembers == 4, "a block scan for each size of a small set");
  if (to >= 16 && from < to) {
    switch (set.size()) {
      case 0:
        return;
      case 1:
        return visitBlocks<1>(data, from, to, set, visit);
      case 2:
        return visitBlocks<2>(data, from, to, set, visit);
      case 3:
        return visitBlocks<3>(data, from, to, set, visit);
      case 4:
        return visitBlocks<4>(data, from, to, set, visit);
      default:
        break;
    }
  }
#endif
  for (size_t at = from; at < to; ++at) {
    if (set.contains(data[at])) visit(at);
  }
}

}  // namespace vantorell::scan
