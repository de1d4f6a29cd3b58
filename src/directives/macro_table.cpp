#include "directives/macro_table.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <iterator>

namespace vantorell {

namespace {

// How many characters a and b have in common at their start, compared
// eight at a time.
size_t commonPrefixLength(std::string_view a, std::string_view b) {
  const size_t n = std::min(a.size(), b.size());
  size_t i = 0;
  if constexpr (std::endian::native == std::endian::little) {
    for (; i + 8 <= n; i += 8) {
      uint64_t x;
      uint64_t y;
      std::memcpy(&x, a.data() + i, 8);
      std::memcpy(&y, b.data() + i, 8);
      // The lowest differing byte of the words is the first in the texts.
      if (x != y) return i + static_cast<size_t>(std::countr_zero(x ^ y)) / 8;
    }
  }
  while (i < n && a[i] == b[i]) ++i;
  return i;
}

}  // namespace

uint32_t MacroIndex::child(uint32_t node, unsigned char byte) const {
  if (node == 0) return rootChildren_[byte];
  for (uint32_t c = nodes_[node].firstChild; c != 0; c = nodes_[c].nextSibling) {
    if (nodes_[c].byte == byte) return c;
  }
  return 0;
}

uint32_t MacroIndex::addChild(uint32_t node, unsigned char byte) {
  uint32_t existing = child(node, byte);
  if (existing != 0) return existing;
  auto added = static_cast<uint32_t>(nodes_.size());
  Node n;
  n.byte = byte;
  if (node == 0) {
    rootChildren_[byte] = added;
    firstBytes_.add(static_cast<char>(byte));
  } else {
    n.nextSibling = nodes_[node].firstChild;
    nodes_[node].firstChild = added;
  }
  nodes_.push_back(n);
  return added;
}

void MacroIndex::add(const std::vector<MacroEntry>& entries, MacroId id) {
  const std::string& name = entries[static_cast<size_t>(id)].name;
  if (name.empty()) return;
  if (name.size() == 1) {
    singleBytes_[static_cast<unsigned char>(name[0])] = true;
  } else {
    const unsigned pair =
        static_cast<unsigned char>(name[0]) << 8 | static_cast<unsigned char>(name[1]);
    pairs_[pair >> 6] |= uint64_t{1} << (pair & 63);
  }
  if (nodes_.empty()) nodes_.emplace_back();
  uint32_t node = 0;
  size_t depth = 0;
  for (; depth < name.size() && depth < kDepth; ++depth) {
    node = addChild(node, static_cast<unsigned char>(name[depth]));
  }
  if (depth == name.size()) {
    nodes_[node].exact = id;
    return;
  }
  if (nodes_[node].longer < 0) {
    nodes_[node].longer = static_cast<int32_t>(longNames_.size());
    longNames_.emplace_back();
  }
  addLongName(entries, longNames_[static_cast<size_t>(nodes_[node].longer)], id);
}

// Places the name in its group: its chain link is found on the chain of the
// name just below it, and the names above that it begins may now link to it.
void MacroIndex::addLongName(const std::vector<MacroEntry>& entries, LongNames& names, MacroId id) {
  const std::string& name = entries[static_cast<size_t>(id)].name;
  if (longPrefix_.size() < entries.size()) longPrefix_.resize(entries.size(), kNoMacro);
  auto placed = names.emplace(name, id).first;
  MacroId prefix = kNoMacro;
  if (placed != names.begin()) {
    for (MacroId below = std::prev(placed)->second; below != kNoMacro;
         below = longPrefix_[static_cast<size_t>(below)]) {
      if (name.starts_with(entries[static_cast<size_t>(below)].name)) {
        prefix = below;
        break;
      }
    }
  }
  longPrefix_[static_cast<size_t>(id)] = prefix;
  for (auto next = std::next(placed); next != names.end() && next->first.starts_with(name);
       ++next) {
    MacroId& its = longPrefix_[static_cast<size_t>(next->second)];
    if (its == kNoMacro || entries[static_cast<size_t>(its)].name.size() < name.size()) its = id;
  }
}

size_t MacroIndex::nextStart(std::string_view text, size_t at, size_t to) const {
  if (at >= to) return to;
  return scan::findAnyOf(text, at, to, firstBytes_);
}

// Appends to found every name that occurs in text at position at. Inline,
// so that the search of a span walks the trie without a call for every place.
inline void MacroIndex::namesAt(const std::vector<MacroEntry>& entries, std::string_view text,
                                size_t at, std::vector<MacroId>& found) const {
  uint32_t node = rootChildren_[static_cast<unsigned char>(text[at])];
  size_t depth = 1;
  while (node != 0) {
    const Node& n = nodes_[node];
    if (n.exact != kNoMacro) found.push_back(n.exact);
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

void MacroIndex::namesIn(const std::vector<MacroEntry>& entries, std::string_view text, size_t from,
                         size_t to, std::vector<MacroId>& found) const {
  found.clear();
  to = std::min(to, text.size());
  for (size_t at = nextStart(text, from, to); at < to; at = nextStart(text, at + 1, to)) {
    if (mayBeginAt(text, at)) namesAt(entries, text, at, found);
  }
}

// The long names that begin rest: the highest name of the group not above
// rest and its chain, those no longer than what that one shares with rest.
void MacroIndex::longNamesAt(const std::vector<MacroEntry>& entries, const LongNames& names,
                             std::string_view rest, std::vector<MacroId>& found) const {
  auto above = names.upper_bound(rest);
  if (above == names.begin()) return;
  --above;
  const size_t common = commonPrefixLength(above->first, rest);
  for (MacroId id = above->second; id != kNoMacro; id = longPrefix_[static_cast<size_t>(id)]) {
    if (entries[static_cast<size_t>(id)].name.size() <= common) found.push_back(id);
  }
}

std::optional<MacroId> findMacro(const MacroTable& table, std::string_view name) {
  auto place = table.names.find(name);
  if (place == table.names.end()) return std::nullopt;
  return place->second;
}

void defineMacro(MacroTable& table, std::string_view name, std::string_view body) {
  auto place = table.names.lower_bound(name);
  if (place != table.names.end() && place->first == name) {
    table.entries[static_cast<size_t>(place->second)].body.assign(body);
    return;
  }
  auto id = static_cast<MacroId>(table.entries.size());
  table.entries.push_back({std::string(name), std::string(body)});
  table.names.emplace_hint(place, name, id);
  table.index.add(table.entries, id);
  table.longestName = std::max(table.longestName, name.size());
  table.macrosDefined = true;
}

}  // namespace vantorell
