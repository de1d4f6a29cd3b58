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

// The last position before to that holds c, or npos.
size_t findLastByte(std::string_view text, size_t to, char c);

// findAnyOf for a set of two members or more, from < to.
size_t findAnyOfSeveral(std::string_view text, size_t from, size_t to, const ByteSet& set);

// The first position in [from, to) whose byte is in set, or to.
inline size_t findAnyOf(std::string_view text, size_t from, size_t to, const ByteSet& set) {
  if (set.empty() || from >= to) return to;
  if (set.size() == 1) return findByte(text, from, to, static_cast<char>(set.few()[0]));
  return findAnyOfSeveral(text, from, to, set);
}

// findDoubled without the look at the first block; right from any from.
size_t findDoubledBeyond(std::string_view text, size_t from, char c);

// The first position from from on where c stands twice in a row, or npos.
// For a doubled character this is where the forward scan of findText stops.
// A pair mostly stands a few bytes on (a field's end, the next field), so
// the first block is looked at here: the bits of the bytes that hold c, and
// of those the ones whose next byte holds it too. A pair that begins at the
// block's last byte is left to the search beyond. A rest of fewer than 16
// bytes in a text of 16 or more is the end of the text's last block, whose
// bits before from are dropped; no pair is left to search beyond it.
inline size_t findDoubled(std::string_view text, size_t from, char c) {
#ifdef __SSE2__
  if (text.size() >= 16 && from < text.size()) {
    const size_t start = std::min(from, text.size() - 16);
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + start));
    const auto held =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, _mm_set1_epi8(c)))) >>
        (from - start);
    if (const unsigned pairs = held & (held >> 1)) {
      return from + static_cast<size_t>(__builtin_ctz(pairs));
    }
    if (start < from) return npos;
    from += 15;
  }
#endif
  return findDoubledBeyond(text, from, c);
}

// The first position in [from, to) whose byte is 0x80 or above, or to: where
// a run of ASCII text ends.
size_t findHighByte(std::string_view text, size_t from, size_t to);

// How many pieces text makes when it is cut after every c and after every
// `limit` bytes without one (limit at least 64); a last piece need not end
// with c. found, if given, receives how many times c occurs.
size_t countPieces(std::string_view text, char c, size_t limit, size_t* found = nullptr);

}  // namespace vantorell::scan
