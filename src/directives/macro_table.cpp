#include "directives/macro_table.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <iterator>

#include "core/text.h"

namespace vantorell {

namespace {

// Whether the first byte of name recurs before its last byte.
bool firstByteRecurs(std::string_view name) {
  return name.size() > 2 && name.substr(1, name.size() - 2).find(name[0]) != std::string_view::npos;
}

}  // namespace

// The bytes beyond the text stay zero, so a start compares as the bytes it
// holds. Most places have kDepth bytes after them, which one copy of a fixed
// size takes.
MacroIndex::Start MacroIndex::startOf(std::string_view text, size_t at) {
  Start start;
  const size_t left = text.size() - at;
  if (left >= kDepth) {
    std::memcpy(&start, text.data() + at, kDepth);
  } else {
    std::memcpy(&start, text.data() + at, left);
  }
  return start;
}

namespace {

// For each length of start, the bits of its bytes in the two words of a start.
struct StartMasks {
  uint64_t low[MacroIndex::kDepth + 1];
  uint64_t high[MacroIndex::kDepth + 1];
};

constexpr StartMasks startMasks() {
  auto firstBytes = [](size_t n) -> uint64_t {
    if (n >= 8) return ~uint64_t{0};
    if (n == 0) return 0;
    const size_t dropped = 64 - 8 * n;
    if constexpr (std::endian::native == std::endian::little) {
      return ~uint64_t{0} << dropped >> dropped;
    } else {
      return ~uint64_t{0} >> dropped << dropped;
    }
  };
  StartMasks masks{};
  for (size_t n = 0; n <= MacroIndex::kDepth; ++n) {
    masks.low[n] = firstBytes(n);
    masks.high[n] = firstBytes(n < 8 ? 0 : n - 8);
  }
  return masks;
}

constexpr StartMasks kStartMasks = startMasks();

}  // namespace

// The first length bytes of start, the others zero.
MacroIndex::Start MacroIndex::leading(const Start& start, size_t length) {
  return {start.low & kStartMasks.low[length], start.high & kStartMasks.high[length]};
}

size_t MacroIndex::slotOf(const Start& start, size_t length) const {
  // The high bits of the product depend on every bit of the words.
  const uint64_t mixed = (start.low ^ std::rotl(start.high, 29) ^ length) * 0x9e3779b97f4a7c15u;
  return static_cast<size_t>(mixed >> shift_);
}

const MacroIndex::Slot* MacroIndex::find(const Start& start, size_t length) const {
  for (size_t at = slotOf(start, length);; at = (at + 1) & mask_) {
    const Slot& slot = slots_[at];
    if (slot.length == length && slot.start == start) return &slot;
    if (slot.length == 0) return nullptr;
  }
}

MacroIndex::Slot& MacroIndex::place(const Start& start, size_t length) {
  if (2 * (used_ + 1) > slots_.size()) grow();
  const size_t mask = slots_.size() - 1;
  size_t at = slotOf(start, length);
  for (; slots_[at].length != 0; at = (at + 1) & mask) {
    if (slots_[at].length == length && slots_[at].start == start) return slots_[at];
  }
  ++used_;
  slots_[at].start = start;
  slots_[at].length = static_cast<uint32_t>(length);
  return slots_[at];
}

void MacroIndex::grow() {
  std::vector<Slot> old(std::max<size_t>(64, 2 * slots_.size()));
  old.swap(slots_);
  shift_ = 64 - std::countr_zero(slots_.size());
  mask_ = slots_.size() - 1;
  const size_t mask = mask_;
  for (const Slot& slot : old) {
    if (slot.length == 0) continue;
    size_t at = slotOf(slot.start, slot.length);
    while (slots_[at].length != 0) at = (at + 1) & mask;
    slots_[at] = slot;
  }
}

bool MacroIndex::add(const std::vector<MacroEntry>& entries, MacroId id) {
  const std::string& name = entries[static_cast<size_t>(id)].name;
  if (name.empty()) return false;
  // Whether a name may now overlap texts that none could overlap before.
  bool grew = !firstBytes_.contains(name[0]);
  for (size_t i = 1; i < name.size(); ++i) {
    grew |= !laterBytes_.contains(name[i]);
    laterBytes_.add(name[i]);
    if (i + 1 < name.size()) {
      const size_t pair =
          pairIndex(static_cast<unsigned char>(name[i]), static_cast<unsigned char>(name[i + 1]));
      grew |= !innerPairs_[pair];
      innerPairs_[pair] = true;
    }
  }
  if (name.size() > 1) {
    grew |= !lastBytes_.contains(name.back());
    lastBytes_.add(name.back());
  }
  const size_t length = std::min(name.size(), kDepth);
  if (name.size() == 1) {
    singleBytes_[static_cast<unsigned char>(name[0])] = true;
  } else {
    pairLengths_[pairBucket(static_cast<unsigned char>(name[0]),
                            static_cast<unsigned char>(name[1]))] |= uint32_t{1} << length;
  }
  firstBytes_.add(name[0]);
  marks_.add(name[0]);
  // The start of a name holds its first length bytes and no other.
  Slot& slot = place(startOf(name, 0), length);
  if (name.size() <= kDepth) {
    slot.exact = id;
    return grew;
  }
  if (slot.longer < 0) {
    slot.longer = static_cast<int32_t>(longNames_.size());
    longNames_.emplace_back();
  }
  addLongName(entries, longNames_[static_cast<size_t>(slot.longer)], id);
  return grew;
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

// Appends to found every name that occurs in text at position at, one look-up
// per length of start.
void MacroIndex::namesAt(const std::vector<MacroEntry>& entries, std::string_view text, size_t at,
                         std::vector<NameUse>& found) const {
  uint32_t lengths = lengthsAt(text, at);
  if (lengths == 0) return;  // as at the last byte of a name that ends with its first
  const size_t left = text.size() - at;
  if (left < kDepth) lengths &= (uint32_t{2} << left) - 1;
  if (lengths == 0) return;
  const Start start = startOf(text, at);
  for (; lengths != 0; lengths &= lengths - 1) {
    const auto length = static_cast<size_t>(std::countr_zero(lengths));
    const Slot* slot = find(leading(start, length), length);
    if (slot == nullptr) continue;
    if (slot->exact != kNoMacro) found.push_back({slot->exact, at});
    if (slot->longer >= 0) {
      longNamesAt(entries, longNames_[static_cast<size_t>(slot->longer)], text, at, found);
    }
  }
}

void MacroIndex::namesIn(const std::vector<MacroEntry>& entries, std::string_view text, size_t from,
                         size_t to, std::vector<NameUse>& found) const {
  found.clear();
  to = std::min(to, text.size());
  // The places of first bytes are gathered a piece at a time and then looked
  // at one by one.
  constexpr size_t kPiece = 128;
  size_t places[kPiece];
  for (size_t begin = from; begin < to; begin += kPiece) {
    const size_t count =
        scan::findMembers(text, begin, std::min(to, begin + kPiece), firstBytes_, places);
    for (size_t i = 0; i < count; ++i) namesAt(entries, text, places[i], found);
  }
}

// The long names that begin the rest of text at position at: the highest
// name of the group not above the rest and its chain, those no longer than
// what that one shares with the rest.
void MacroIndex::longNamesAt(const std::vector<MacroEntry>& entries, const LongNames& names,
                             std::string_view text, size_t at, std::vector<NameUse>& found) const {
  const std::string_view rest = text.substr(at);
  auto above = names.upper_bound(rest);
  if (above == names.begin()) return;
  --above;
  const std::string_view name = above->first;
  const size_t common = std::min(name.size(), rest.size());
  const size_t shared = static_cast<size_t>(
      std::mismatch(name.begin(), name.begin() + common, rest.begin()).first - name.begin());
  for (MacroId id = above->second; id != kNoMacro; id = longPrefix_[static_cast<size_t>(id)]) {
    if (entries[static_cast<size_t>(id)].name.size() <= shared) found.push_back({id, at});
  }
}

MacroId MacroIndex::idOf(std::string_view name) const {
  if (name.empty() || slots_.empty()) return kNoMacro;
  const size_t length = std::min(name.size(), kDepth);
  // The start of a name holds its first length bytes and no other.
  const Slot* slot = find(startOf(name, 0), length);
  if (slot == nullptr) return kNoMacro;
  if (name.size() <= kDepth) return slot->exact;
  return longIdOf(*slot, name);
}

MacroId MacroIndex::longIdOf(const Slot& slot, std::string_view name) const {
  if (slot.longer < 0) return kNoMacro;
  const LongNames& names = longNames_[static_cast<size_t>(slot.longer)];
  auto place = names.find(name);
  return place == names.end() ? kNoMacro : place->second;
}

namespace {

// The entry named name, kNoMacro when there is none.
MacroId idOfName(const MacroTable& table, std::string_view name) {
  return name.empty() ? table.emptyName : table.index.idOf(name);
}

bool holdsReference(std::string_view body) {
  return body.find('$') != std::string_view::npos;
}

// Judges whether the entry's body holds a '$' and whether, as the index
// stands, it can make no name where it is put in; notes a body that holds
// a line end.
void judgeBody(MacroTable& table, MacroEntry& entry) {
  const std::string_view body = entry.body;
  if (body.find('\n') != std::string_view::npos) table.lineEndsInBodies = true;
  entry.bodyHasReference = holdsReference(body);
  entry.bodyMakesNoName = !entry.bodyHasReference && !table.index.mayOverlap(body);
}

// Enters a macro whose name the table does not hold.
void addMacro(MacroTable& table, std::string_view name, std::string_view body) {
  auto id = static_cast<MacroId>(table.entries.size());
  table.entries.push_back({std::string(name), std::string(body), !firstByteRecurs(name)});
  if (name.empty()) {
    table.emptyName = id;
  }
  if (table.index.add(table.entries, id)) {
    // A new name may overlap any body.
    for (MacroEntry& entry : table.entries) judgeBody(table, entry);
  } else {
    judgeBody(table, table.entries.back());
  }
  table.longestName = std::max(table.longestName, name.size());
}

}  // namespace

std::optional<MacroId> findMacro(const MacroTable& table, std::string_view name) {
  const MacroId id = idOfName(table, name);
  if (id == kNoMacro) return std::nullopt;
  return id;
}

void defineMacro(MacroTable& table, std::string_view name, std::string_view body) {
  const MacroId known = idOfName(table, name);
  if (known == kNoMacro) {
    addMacro(table, name, body);
    return;
  }
  MacroEntry& entry = table.entries[static_cast<size_t>(known)];
  // A body that it holds already leaves the entry and what was judged of it as they are.
  if (entry.body == body) return;
  entry.body.assign(body);
  judgeBody(table, entry);
}

std::string closestMacroName(const MacroTable& table, std::string_view name, size_t limit,
                             size_t& distance) {
  std::string best;
  distance = limit + 1;
  for (const MacroEntry& entry : table.entries) {
    const size_t d = editDistance(name, entry.name, limit);
    if (d < distance) {
      best = entry.name;
      distance = d;
    }
  }
  return best;
}

}  // namespace vantorell
