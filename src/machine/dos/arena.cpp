/*
 * Hands out paragraphs from a map of blocks sorted by segment; free space is not stored but found
 * as the gaps between one block's end and the next one's header. So erasing an entry is all a
 * release needs, and neighbouring gaps join by themselves. reset() must come first, as it sets the
 * range the gaps are measured in.
 */
#include "machine/dos/arena.h"

#include <algorithm>

namespace machine::dos {

void Arena::reset(uint16_t first, uint16_t end) {
  first_ = first;
  end_ = end;
  blocks_.clear();
}

uint32_t Arena::limit_after(uint16_t segment) const {
  auto next = blocks_.upper_bound(segment);
  return next == blocks_.end() ? end_ : next->first - 1u;
}

std::optional<uint16_t> Arena::allocate(uint16_t paragraphs, uint16_t owner, Kind kind) {
  uint32_t gap_start = first_;
  auto place = [&](uint32_t gap_end) -> std::optional<uint16_t> {
    // One paragraph goes to the header: with gap_start 100h, 10h paragraphs need a gap up to 111h,
    // and the block starts at 101h.
    if (gap_end >= gap_start + 1 + uint32_t{paragraphs}) return uint16_t(gap_start + 1);
    return std::nullopt;
  };
  for (const auto& [segment, block] : blocks_) {
    if (std::optional<uint16_t> at = place(segment - 1u)) {
      blocks_[*at] = {*at, paragraphs, owner, kind};
      return at;
    }
    gap_start = uint32_t{segment} + block.paragraphs;
  }
  if (std::optional<uint16_t> at = place(end_)) {
    blocks_[*at] = {*at, paragraphs, owner, kind};
    return at;
  }
  return std::nullopt;
}

uint16_t Arena::largest_free() const {
  uint32_t largest = 0;
  uint32_t gap_start = first_;
  auto measure = [&](uint32_t gap_end) {
    // An empty gap is passed over, since the unsigned subtraction would wrap round.
    if (gap_end > gap_start) largest = std::max(largest, gap_end - gap_start - 1);
  };
  for (const auto& [segment, block] : blocks_) {
    measure(segment - 1u);
    gap_start = uint32_t{segment} + block.paragraphs;
  }
  measure(end_);
  return uint16_t(std::min<uint32_t>(largest, 0xFFFF));
}

bool Arena::release(uint16_t segment) { return blocks_.erase(segment) > 0; }

std::optional<uint16_t> Arena::resize(uint16_t segment, uint16_t paragraphs) {
  Block& block = blocks_.at(segment);
  // Counts the block's own paragraphs too, up to the next header or the arena's end.
  uint16_t most = uint16_t(std::min<uint32_t>(limit_after(segment) - segment, 0xFFFF));
  if (paragraphs > most) return most;
  block.paragraphs = paragraphs;
  return std::nullopt;
}

void Arena::release_owned_by(uint16_t owner) {
  std::erase_if(blocks_, [owner](const auto& entry) { return entry.second.owner == owner; });
}

std::vector<Arena::Block> Arena::blocks() const {
  std::vector<Block> list;
  for (const auto& [segment, block] : blocks_) list.push_back(block);
  return list;
}

}  // namespace machine::dos
