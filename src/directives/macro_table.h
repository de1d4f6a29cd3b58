// The macro table: the names in ascending order with their bodies, and an
// index that tells which names occur at a place of a text.
#pragma once

#include <cstdint>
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
  // The name's first eight bytes as a big-endian number, zero bytes after a
  // shorter name: when two orders differ, the names compare as they do.
  uint64_t order = 0;
};

// A hash table of the first kDepth bytes of every non-empty name, one entry
// for each distinct start and length. For each position of a text it tells
// which names begin there with one look-up for each length that names
// have, without a search for every name.
class MacroIndex {
 public:
  static constexpr size_t kDepth = 16;

  // Enters the name of entries[id]; the empty name is left out, as it
  // matches no text.
  void add(const std::vector<MacroEntry>& entries, MacroId id);

  // Sets found to the names that occur in text at the positions in [from,
  // to), position by position; a name occurs in it as often as in the text.
  void namesIn(const std::vector<MacroEntry>& entries, std::string_view text, size_t from,
               size_t to, std::vector<MacroId>& found) const;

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

  static Start startOf(std::string_view text, size_t at);
  static Start prefix(const Start& start, size_t length);
  size_t slotOf(const Start& start, size_t length) const;
  const Slot* find(const Start& start, size_t length) const;
  Slot& place(const Start& start, size_t length);
  void grow();

  void addLongName(const std::vector<MacroEntry>& entries, LongNames& names, MacroId id);
  void namesAt(const std::vector<MacroEntry>& entries, std::string_view text, size_t at,
               std::vector<MacroId>& found) const;
  void longNamesAt(const std::vector<MacroEntry>& entries, const LongNames& names,
                   std::string_view rest, std::vector<MacroId>& found) const;

  // Open addressing over a power-of-two table at most half full, so that a
  // look-up takes about one probe.
  std::vector<Slot> slots_;
  size_t used_ = 0;
  int shift_ = 64;              // 64 less the bits of the table's size
  uint32_t lengths_ = 0;        // bit n: some start is n bytes long
  scan::ByteSet firstBytes_;    // the first bytes of the names
  bool singleBytes_[256] = {};  // the names of one byte
  uint64_t pairs_[1024] = {};   // a bit for the first two bytes of each longer name
  // Each group of long names in order, and for each long name (by MacroId)
  // the longest other one of its group that begins it, or kNoMacro.
  std::vector<LongNames> longNames_;
  std::vector<MacroId> longPrefix_;
};

// Every macro of the program run; entries are never removed.
struct MacroTable {
  std::vector<MacroEntry> entries;                    // by MacroId, in order of definition
  std::map<std::string, MacroId, std::less<>> names;  // every name, in ascending order
  MacroIndex index;
  size_t longestName = 0;
  bool macrosDefined = false;  // set by the first definition
};

// The entry named name, if there is one.
std::optional<MacroId> findMacro(const MacroTable& table, std::string_view name);

// Enters a macro, or gives an existing one the new body.
void defineMacro(MacroTable& table, std::string_view name, std::string_view body);

// Names compare byte by byte as unsigned values; a prefix compares lower.
inline int compareNames(std::string_view a, std::string_view b) {
  return a.compare(b);
}

// Whether the name of a compares lower than that of b; mostly their orders tell.
inline bool nameBelow(const MacroEntry& a, const MacroEntry& b) {
  if (a.order != b.order) return a.order < b.order;
  return compareNames(a.name, b.name) < 0;
}

}  // namespace vantorell
