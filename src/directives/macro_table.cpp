#include "directives/macro_table.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace vantorell {

uint32_t MacroIndex::addChild(uint32_t node, unsigned char byte) {
  uint32_t existing = child(node, byte);
  if (existing != 0) return existing;
  auto added = static_cast<uint32_t>(nodes_.size());
  Node n;
  n.byte = byte;
  if (node == 0) {
    rootChildren_[byte] = added;
    firstBytes_.push_back(byte);
  } else {
    n.nextSibling = nodes_[node].firstChild;
    nodes_[node].firstChild = added;
  }
  nodes_.push_back(n);
  return added;
}

void MacroIndex::add(const std::vector<MacroEntry>& entries, MacroId id) {
  const std::string& name = entries[static_cast<size_t>(id)].name;
  if (name.empty()) return;  // the empty name matches no text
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

// The longest name of the group that begins the new one lies on the chain
// of the name just below it; the names just above it that it begins may
// now have it as their longest beginning.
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

// The walk from the root ends at the entry with the name, or else at the
// name's neighbour in order that lacks the link the name would take: the
// next lower name when it has no higher subtree, otherwise the next higher
// one (which then has no lower subtree).
MacroId findMacro(MacroTable& table, std::string_view name) {
  table.macroFound = false;
  if (table.entries.empty()) return kNoMacro;
  auto higher = table.sorted.lower_bound(name);
  if (higher != table.sorted.end() && higher->first == name) {
    table.macroFound = true;
    return higher->second;
  }
  if (higher != table.sorted.begin()) {
    MacroId lower = std::prev(higher)->second;
    if (table.entries[static_cast<size_t>(lower)].higher == kNoMacro) return lower;
  }
  return higher->second;
}

void defineMacro(MacroTable& table, std::string_view name, std::string_view body) {
  MacroId parent = kNoMacro;
  if (table.macrosDefined) {
    parent = findMacro(table, name);
    if (table.macroFound) {
      replaceMacroBody(table, parent, body);
      return;
    }
  }
  insertMacro(table, parent, name, body);
}

void insertMacro(MacroTable& table, MacroId parent, std::string_view name, std::string_view body) {
  auto id = static_cast<MacroId>(table.entries.size());
  MacroEntry entry;
  entry.name.assign(name);
  entry.body.assign(body);
  table.entries.push_back(std::move(entry));
  if (id == 0) {
    table.macrosDefined = true;
  } else {
    MacroEntry& above = table.entries[static_cast<size_t>(parent)];
    (compareNames(name, above.name) > 0 ? above.higher : above.lower) = id;
  }
  table.index.add(table.entries, id);
  table.longestName = std::max(table.longestName, name.size());
  table.sorted.emplace(name, id);
}

void replaceMacroBody(MacroTable& table, MacroId entry, std::string_view body) {
  table.entries[static_cast<size_t>(entry)].body.assign(body);
}

std::vector<MacroId> macrosInOrder(const MacroTable& table) {
  std::vector<MacroId> order;
  std::vector<MacroId> pending;  // the entries whose lower subtree is being walked
  MacroId at = table.entries.empty() ? kNoMacro : 0;
  while (at != kNoMacro || !pending.empty()) {
    while (at != kNoMacro) {
      pending.push_back(at);
      at = table.entries[static_cast<size_t>(at)].lower;
    }
    at = pending.back();
    pending.pop_back();
    order.push_back(at);
    at = table.entries[static_cast<size_t>(at)].higher;
  }
  return order;
}

}  // namespace vantorell
