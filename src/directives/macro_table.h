// The macro table: an unbalanced binary search tree of names and bodies,
// with an index of the names by their first bytes for the expansion.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace vantorell {

using MacroId = int32_t;
inline constexpr MacroId kNoMacro = -1;

// One node of the tree. The links are positions in MacroTable::entries, so
// a chain of any depth is walked, and released, without recursion.
struct MacroEntry {
  std::string name;
  std::string body;
  MacroId lower = kNoMacro;
  MacroId higher = kNoMacro;
};

// A trie of the first kDepth bytes of every non-empty name. For each
// position of a text it tells which names begin there, without a search for
// every name.
class MacroIndex {
 public:
  static constexpr size_t kDepth = 16;

  void add(const std::vector<MacroEntry>& entries, MacroId id);

  // Calls found(id) for every name that occurs in text at position at.
  template <typename Found>
  void namesAt(const std::vector<MacroEntry>& entries, std::string_view text, size_t at,
               Found&& found) const;

  // The first position from at on, before to, whose byte begins some name;
  // to when there is none.
  size_t nextStart(std::string_view text, size_t at, size_t to) const;

  // False when no name can occur at position at: none is the byte there
  // alone, and none begins with the two bytes there.
  bool mayBeginAt(std::string_view text, size_t at) const {
    const auto first = static_cast<unsigned char>(text[at]);
    if (singleBytes_[first]) return true;
    if (at + 1 >= text.size()) return false;
    const unsigned pair = first << 8 | static_cast<unsigned char>(text[at + 1]);
    return (pairs_[pair >> 6] >> (pair & 63) & 1) != 0;
  }

  bool empty() const { return nodes_.empty(); }

 private:
  // The names longer than kDepth that share their first kDepth bytes.
  using LongNames = std::map<std::string, MacroId, std::less<>>;

  void addLongName(const std::vector<MacroEntry>& entries, LongNames& names, MacroId id);
  template <typename Found>
  void longNamesAt(const std::vector<MacroEntry>& entries, const LongNames& names,
                   std::string_view rest, Found&& found) const;

  struct Node {
    uint32_t firstChild = 0;
    uint32_t nextSibling = 0;
    MacroId exact = kNoMacro;  // the name that ends at this node
    int32_t longer = -1;       // names longer than kDepth, in longNames_
    unsigned char byte = 0;
  };

  // Up to this many first bytes are looked for a block at a time.
  static constexpr size_t kBlockBytes = 4;

  uint32_t child(uint32_t node, unsigned char byte) const {
    if (node == 0) return rootChildren_[byte];
    for (uint32_t c = nodes_[node].firstChild; c != 0; c = nodes_[c].nextSibling) {
      if (nodes_[c].byte == byte) return c;
    }
    return 0;
  }
  uint32_t addChild(uint32_t node, unsigned char byte);

  // Node 0 is the root; no node links back to it, so 0 also means none.
  std::vector<Node> nodes_;
  uint32_t rootChildren_[256] = {};
  // The distinct first bytes of the names, in the order they came; while
  // there are few, the search for the next start compares whole blocks.
  std::vector<unsigned char> firstBytes_;
  bool singleBytes_[256] = {};  // the names of one byte
  uint64_t pairs_[1024] = {};   // a bit for the first two bytes of each longer name
  // Each group of long names in order, and for each long name the longest
  // other one of its group that begins it (kNoMacro for none), by MacroId.
  // The names that begin a text are the one at or just below the text in
  // order and those of its chain that the text also begins with, so a place
  // costs a few comparisons however many long names share a start.
  std::vector<LongNames> longNames_;
  std::vector<MacroId> longPrefix_;
};

struct MacroTable {
  std::vector<MacroEntry> entries;  // entries[0] is the root
  bool macrosDefined = false;
  bool macroFound = false;
  MacroIndex index;
  size_t longestName = 0;
  // The names in order, so that a search ends where the walk down the tree
  // would without walking it: a chain of ascending names is as deep as it
  // is long.
  std::map<std::string, MacroId, std::less<>> sorted;
};

// The entry named name (macroFound set), or the one under which the name
// belongs (macroFound cleared). Only called when macrosDefined is set.
MacroId findMacro(MacroTable& table, std::string_view name);

// Enters a macro, or gives an existing one the new body.
void defineMacro(MacroTable& table, std::string_view name, std::string_view body);
void insertMacro(MacroTable& table, MacroId parent, std::string_view name, std::string_view body);
void replaceMacroBody(MacroTable& table, MacroId entry, std::string_view body);

// The entries in ascending order of their names: the in-order walk.
std::vector<MacroId> macrosInOrder(const MacroTable& table);

// Names compare byte by byte as unsigned values; a prefix compares lower.
inline int compareNames(std::string_view a, std::string_view b) {
  return a.compare(b);
}

inline size_t MacroIndex::nextStart(std::string_view text, size_t at, size_t to) const {
  const char* data = text.data();
  if (firstBytes_.empty()) return to;
  if (firstBytes_.size() == 1) {
    const void* hit = std::memchr(data + at, firstBytes_[0], to - std::min(at, to));
    return hit == nullptr ? to : static_cast<size_t>(static_cast<const char*>(hit) - data);
  }
#ifdef __SSE2__
  if (firstBytes_.size() <= kBlockBytes) {
    __m128i wanted[kBlockBytes];
    for (size_t i = 0; i < kBlockBytes; ++i) {
      // Repeating the first byte leaves the set as it is.
      wanted[i] =
          _mm_set1_epi8(static_cast<char>(firstBytes_[std::min(i, firstBytes_.size() - 1)]));
    }
    for (; at + 16 <= to; at += 16) {
      __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
      __m128i any = _mm_cmpeq_epi8(block, wanted[0]);
      for (size_t i = 1; i < kBlockBytes; ++i) {
        any = _mm_or_si128(any, _mm_cmpeq_epi8(block, wanted[i]));
      }
      auto mask = static_cast<unsigned>(_mm_movemask_epi8(any));
      if (mask != 0) return at + static_cast<size_t>(__builtin_ctz(mask));
    }
  }
#endif
  for (; at < to; ++at) {
    if (rootChildren_[static_cast<unsigned char>(data[at])] != 0) return at;
  }
  return to;
}

template <typename Found>
void MacroIndex::namesAt(const std::vector<MacroEntry>& entries, std::string_view text, size_t at,
                         Found&& found) const {
  uint32_t node = rootChildren_[static_cast<unsigned char>(text[at])];
  size_t depth = 1;
  while (node != 0) {
    const Node& n = nodes_[node];
    if (n.exact != kNoMacro) found(n.exact);
    if (depth == kDepth) {
      if (n.longer >= 0) {
        longNamesAt(entries, longNames_[static_cast<size_t>(n.longer)], text.substr(at), found);
      }
      return;
    }
    if (at + depth >= text.size()) return;
    node = child(node, static_cast<unsigned char>(text[at + depth]));
    ++depth;
  }
}

// How many characters a and b have in common at their start, compared
// eight at a time.
inline size_t commonPrefixLength(std::string_view a, std::string_view b) {
  const size_t n = std::min(a.size(), b.size());
  size_t i = 0;
  if constexpr (std::endian::native == std::endian::little) {
    for (; i + 8 <= n; i += 8) {
      uint64_t x;
      uint64_t y;
      std::memcpy(&x, a.data() + i, 8);
      std::memcpy(&y, b.data() + i, 8);
      // The lowest differing byte of the words is the first in the texts.
      if (x != y) return i + static_cast<size_t>(__builtin_ctzll(x ^ y)) / 8;
    }
  }
  while (i < n && a[i] == b[i]) ++i;
  return i;
}

// Every name that begins rest is a prefix of the highest name not above
// rest: it is not above rest itself, and whatever lies between it and rest
// in order begins with it. So those names are the prefixes of that one, on
// its chain, that are no longer than what it has in common with rest.
template <typename Found>
void MacroIndex::longNamesAt(const std::vector<MacroEntry>& entries, const LongNames& names,
                             std::string_view rest, Found&& found) const {
  auto above = names.upper_bound(rest);
  if (above == names.begin()) return;
  --above;
  const size_t common = commonPrefixLength(above->first, rest);
  for (MacroId id = above->second; id != kNoMacro; id = longPrefix_[static_cast<size_t>(id)]) {
    if (entries[static_cast<size_t>(id)].name.size() <= common) found(id);
  }
}

}  // namespace vantorell
