#pragma once
// DOS's memory arena: the conventional memory that programs get blocks of. Each block
// lies one paragraph behind its header, as DOS's memory control blocks do, so sizes
// and the largest free block come out as DOS reports them. Every block has an owner,
// the PSP of the process that asked for it; a process's blocks go when it ends.

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace machine::dos {

class Arena {
 public:
  enum class Kind : uint8_t { ENVIRONMENT, PROGRAM, DATA };
  struct Block {
    uint16_t segment = 0;  // the first paragraph of the block (header + 1)
    uint16_t paragraphs = 0;
    uint16_t owner = 0;
    Kind kind = Kind::DATA;
  };

  // The arena: paragraphs [first, end), empty.
  void reset(uint16_t first, uint16_t end);
  bool ready() const { return end_ > first_; }

  // First fit, lowest address first, as DOS allocates by default.
  std::optional<uint16_t> allocate(uint16_t paragraphs, uint16_t owner, Kind kind);
  uint16_t largest_free() const;
  // False when `segment` is no block.
  bool release(uint16_t segment);
  // Grows or shrinks the block in place. None when done, else the most it can have.
  std::optional<uint16_t> resize(uint16_t segment, uint16_t paragraphs);
  void set_owner(uint16_t segment, uint16_t owner) { blocks_.at(segment).owner = owner; }
  bool is_block(uint16_t segment) const { return blocks_.contains(segment); }
  void release_owned_by(uint16_t owner);
  std::vector<Block> blocks() const;

 private:
  // The first paragraph after the block at `segment`'s end that another header holds.
  uint32_t limit_after(uint16_t segment) const;

  uint16_t first_ = 0;
  uint16_t end_ = 0;
  std::map<uint16_t, Block> blocks_;  // by segment
};

}  // namespace machine::dos
