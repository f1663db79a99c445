#pragma once
// DOS names as keys: a name of at most 8.3 (12 bytes with its dot) held in two words
// whose order is the names' byte order, and a table of them that finds each in a look
// or two, for the thousands of aliases of a big folder.

#include <compare>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace machine::dos {

// The most bytes a DOS name has: 8, a dot, 3.
constexpr size_t DOS_NAME_BYTES = 12;

// The bytes high end first, the rest zero: below every byte a name holds, so that a
// shorter name goes before the longer ones it begins.
struct NameKey {
  uint64_t high = 0;
  uint64_t low = 0;
  friend auto operator<=>(const NameKey&, const NameKey&) = default;
};

// The key of `name`; of a longer name only its first 16 bytes count.
NameKey key_of(std::string_view name);
std::string text_of(const NameKey& key);

// Keys with a number each, made room for `most` of them (more make it grow). The zero
// key, which no name has, marks a free slot.
class NameTable {
 public:
  explicit NameTable(size_t most);
  // The number kept for `key`; `first` put in for it when it had none (`added`).
  uint32_t& at(const NameKey& key, uint32_t first, bool& added);
  bool contains(const NameKey& key) const;

 private:
  size_t slot_of(const NameKey& key) const;
  // The slot that holds `key`, or the free one where it would go.
  size_t free_or_held(const NameKey& key) const;

  std::vector<std::pair<NameKey, uint32_t>> slots_;
  size_t mask_;
  size_t size_ = 0;
};

}  // namespace machine::dos
