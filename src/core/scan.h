// Block scans: the searches through long texts that the line loop, the line
// scanner, the text search and the macro index share, a block of bytes at a
// time. Every caller that needs to look for bytes in a text uses these.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string_view>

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

// findByte for a c that mostly stands a few blocks on, as a line end does.
size_t findNearByte(std::string_view text, size_t from, size_t to, char c);

// The positions among the first n bytes of text (n at most 16 and at most
// its size) that hold c, as bits.
unsigned positionsInFirstBlock(std::string_view text, size_t n, char c);

// The first position in [from, to) whose byte is in set, or to.
size_t findAnyOf(std::string_view text, size_t from, size_t to, const ByteSet& set);

// Writes the positions in [from, to) whose byte is in set to places, in
// order, and returns how many there are; places has room for to - from.
size_t findMembers(std::string_view text, size_t from, size_t to, const ByteSet& set,
                   size_t* places);

// The first position from from on where c stands twice in a row, or npos.
// For a doubled character this is where the forward scan of findText stops.
size_t findDoubled(std::string_view text, size_t from, char c);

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
Lines completeLines(std::string_view text, size_t to, char c, size_t limit);

}  // namespace vantorell::scan
