/*
 * Packs names into two-word keys and keeps a number for each in an open-addressing hash table.
 * Insertion and lookup share one probe from the key's hashed slot, wrapping at the end; no key is
 * ever removed, so reaching a free slot proves a key absent.
 */
#include "machine/dos/name_table.h"

#include <bit>

namespace machine::dos {

NameKey key_of(std::string_view name) {
  NameKey key;
  for (size_t i = 0; i < name.size() && i < 2 * sizeof(uint64_t); ++i) {
    // Byte 9 of a name, for example, goes into `low` shifted left by 48.
    uint64_t byte = uint64_t(uint8_t(name[i])) << (56 - 8 * (i % 8));
    (i < sizeof(uint64_t) ? key.high : key.low) |= byte;
  }
  return key;
}

std::string text_of(const NameKey& key) {
  std::string text;
  for (uint64_t word : {key.high, key.low}) {
    for (int shift = 56; shift >= 0; shift -= 8) {
      char byte = char(word >> shift);
      if (byte == 0) return text;
      text += byte;
    }
  }
  return text;
}

// Half the slots free at the most, so that a look seldom goes past a slot or two.
NameTable::NameTable(size_t most) : slots_(std::bit_ceil(2 * most + 2)), mask_(slots_.size() - 1) {}

size_t NameTable::slot_of(const NameKey& key) const {
  uint64_t mixed = key.high ^ (key.low * 0x9E3779B97F4A7C15u);
  mixed ^= mixed >> 33;
  mixed *= 0xFF51AFD7ED558CCDu;
  mixed ^= mixed >> 33;
  return size_t(mixed) & mask_;
}

// The loop ends because `at` keeps at least half the slots free.
size_t NameTable::free_or_held(const NameKey& key) const {
  size_t slot = slot_of(key);
  while (slots_[slot].first != NameKey{} && slots_[slot].first != key) slot = (slot + 1) & mask_;
  return slot;
}

// The reference points into `slots_`, so a later call that grows the table invalidates it.
uint32_t& NameTable::at(const NameKey& key, uint32_t first, bool& added) {
  // More than it was made for would leave no slot free: it grows instead.
  if (2 * (size_ + 1) > slots_.size()) {
    std::vector<std::pair<NameKey, uint32_t>> held = std::exchange(slots_, {});
    slots_.resize(2 * held.size());
    // Must precede the reinsertion, which picks each slot by the new mask.
    mask_ = slots_.size() - 1;
    for (const auto& entry : held)
      if (entry.first != NameKey{}) slots_[free_or_held(entry.first)] = entry;
  }
  size_t slot = free_or_held(key);
  added = slots_[slot].first == NameKey{};
  if (added) {
    slots_[slot] = {key, first};
    ++size_;
  }
  return slots_[slot].second;
}

bool NameTable::contains(const NameKey& key) const { return slots_[free_or_held(key)].first == key; }

}  // namespace machine::dos
