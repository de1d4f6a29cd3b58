// The macro table: the names with their bodies, which nameBelow puts in
// ascending order of the names, and an index that tells which names occur
// at a place of a text.
#pragma once

#include <bitset>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/scan.h"

namespace vantorell {

using MacroId = int32_t;
inline constexpr MacroId kNoMacro = -1;

struct MacroEntry {
  std::string name;
  std::string body;
  // The name's first byte does not recur before its last byte, so the text
  // search, which goes on from where a candidate differs, steps over no use
  // of it: a search from any place before its first use finds that use.
  bool searchStepsOverNoUse = false;
  // The body holds a '$', so its expansion may differ from it.
  bool bodyHasReference = false;
  // The body refers to no parameter, so it is the expansion of every use,
  // and no name can overlap it where it is put in: a use that it replaces
  // leaves no new name in the text.
  bool bodyMakesNoName = false;
};

// A name that occurs in a text, and where it begins.
struct NameUse {
  MacroId id;
  size_t at;
};

// A hash table of the first kDepth bytes of every non-empty name, one entry
// for each distinct start and length. For each position of a text it tells
// which names begin there with one look-up for each length that names
// have, without a search for every name.
class MacroIndex {
 public:
  static constexpr size_t kDepth = 16;

  // stops: bytes at which nextMark ends its search besides the starts of names.
  explicit MacroIndex(std::initializer_list<char> stops = {}) : stops_(stops), marks_(stops) {}

  // Enters the name of entries[id]; the empty name is left out, as it
  // matches no text. True when names may now overlap texts that none could
  // overlap before.
  bool add(const std::vector<MacroEntry>& entries, MacroId id);

  // The entry whose name is name, kNoMacro when the index holds none; the
  // empty name is never entered.
  MacroId idOf(std::string_view name) const;

  // False when no name can overlap text wherever it stands: none of its bytes
  // begins a name and no name begun before it can reach into it.
  bool mayOverlap(std::string_view text) const {
    return scan::findAnyOf(text, 0, text.size(), firstBytes_) != text.size() || mayReachInto(text);
  }

  // mayOverlap for a text that holds no name's first byte: false when no
  // name begun before it can reach into it.
  bool mayReachInto(std::string_view text) const {
    if (text.empty()) return true;
    if (text.size() == 1) return laterBytes_.contains(text[0]);
    return lastBytes_.contains(text[0]) ||
           innerPairs_[pairIndex(static_cast<unsigned char>(text[0]),
                                 static_cast<unsigned char>(text[1]))];
  }

  // Sets found to the names that occur in text at the positions in [from,
  // to), position by position; a name occurs in it as often as in the text.
  void namesIn(const std::vector<MacroEntry>& entries, std::string_view text, size_t from,
               size_t to, std::vector<NameUse>& found) const;

  // The first position from at on, before to, where one of the stops stands
  // or a name may begin, as mayBeginAt tells; to when there is none.
  size_t nextMark(std::string_view text, size_t at, size_t to) const {
    for (; (at = scan::findAnyOf(text, at, to, marks_)) < to; ++at) {
      if (stops_.contains(text[at]) || mayBeginAt(text, at)) return at;
    }
    return to;
  }

  // The lengths of start (bit n: n bytes, at most kDepth) of the names that
  // may begin at position at, as far as the byte there and the two bytes
  // there tell; none where no name can begin.
  uint32_t lengthsAt(std::string_view text, size_t at) const {
    const auto first = static_cast<unsigned char>(text[at]);
    uint32_t lengths = singleBytes_[first] ? uint32_t{1} << 1 : 0;
    if (at + 1 < text.size()) {
      lengths |= pairLengths_[pairBucket(first, static_cast<unsigned char>(text[at + 1]))];
    }
    return lengths;
  }

  // False when no name can occur at position at.
  bool mayBeginAt(std::string_view text, size_t at) const { return lengthsAt(text, at) != 0; }

 private:
  // The names longer than kDepth that share their first kDepth bytes.
  using LongNames = std::map<std::string, MacroId, std::less<>>;

  // At most kDepth bytes of a text, in two words, the bytes beyond them zero.
  struct Start {
    uint64_t low = 0;
    uint64_t high = 0;
    bool operator==(const Start&) const = default;
  };

  struct Slot {
    Start start;
    uint32_t length = 0;       // of the start; 0: a free slot
    MacroId exact = kNoMacro;  // the name that is the start
    int32_t longer = -1;       // names longer than kDepth that begin with it, in longNames_
  };

  // Pairs of first bytes that share a bucket share its lengths.
  static constexpr size_t kPairBuckets = 4096;
  static size_t pairBucket(unsigned char first, unsigned char second) {
    return (size_t{first} << 4 ^ second) % kPairBuckets;
  }

  static size_t pairIndex(unsigned char first, unsigned char second) {
    return size_t{first} << 8 | second;
  }

  // The first kDepth bytes of text from position at; zero bytes past its end.
  static Start startOf(std::string_view text, size_t at);
  static Start leading(const Start& start, size_t length);
  size_t slotOf(const Start& start, size_t length) const;
  const Slot* find(const Start& start, size_t length) const;
  Slot& place(const Start& start, size_t length);
  void grow();

  // The entry of the long name whose first kDepth bytes are slot's start, or kNoMacro.
  MacroId longIdOf(const Slot& slot, std::string_view name) const;
  void addLongName(const std::vector<MacroEntry>& entries, LongNames& names, MacroId id);
  void namesAt(const std::vector<MacroEntry>& entries, std::string_view text, size_t at,
               std::vector<NameUse>& found) const;
  void longNamesAt(const std::vector<MacroEntry>& entries, const LongNames& names,
                   std::string_view text, size_t at, std::vector<NameUse>& found) const;

  // Open addressing over a power-of-two table at most half full, so that a
  // look-up takes about one probe.
  std::vector<Slot> slots_;
  size_t used_ = 0;
  int shift_ = 64;                           // 64 less the bits of the table's size
  size_t mask_ = 0;                          // the table's size less one
  scan::ByteSet firstBytes_;                 // the first bytes of the names
  scan::ByteSet laterBytes_;                 // the bytes after the first
  scan::ByteSet lastBytes_;                  // the last bytes of the longer names
  std::bitset<1 << 16> innerPairs_;          // two bytes in a row, after the first
  scan::ByteSet stops_;                      // where nextMark stops besides names
  scan::ByteSet marks_;                      // the stops and the first bytes
  bool singleBytes_[256] = {};               // the names of one byte
  uint32_t pairLengths_[kPairBuckets] = {};  // the lengths of start of the longer names
  // Each group of long names in order, and for each long name (by MacroId)
  // the longest other one of its group that begins it, or kNoMacro.
  std::vector<LongNames> longNames_;
  std::vector<MacroId> longPrefix_;
};

// Every macro of the program run; entries are never removed.
struct MacroTable {
  // By MacroId, in order of definition; nameBelow puts them in ascending order of the names.
  std::vector<MacroEntry> entries;
  // Pass 1 looks for the first use, directive or field of a text in one search.
  MacroIndex index{'#', '['};
  MacroId emptyName = kNoMacro;  // the index leaves the empty name out
  size_t longestName = 0;
  // Some body given holds a line end, so an expansion may make a line of two.
  bool lineEndsInBodies = false;

  // True once any macro is defined.
  bool macrosDefined() const { return !entries.empty(); }
};

// The entry named name, if there is one.
std::optional<MacroId> findMacro(const MacroTable& table, std::string_view name);

// The macro name closest to name (letter case aside) within limit edits, and
// its distance; empty when none is. The first defined wins a tie.
std::string closestMacroName(const MacroTable& table, std::string_view name, size_t limit,
                             size_t& distance);

// Enters a macro, or gives an existing one the new body.
void defineMacro(MacroTable& table, std::string_view name, std::string_view body);

// Whether the name of a compares lower than that of b, byte by byte as
// unsigned values, a prefix lower.
inline bool nameBelow(const MacroEntry& a, const MacroEntry& b) {
  return a.name < b.name;
}

}  // namespace vantorell
