/*
 * Keeps one sample per slot under a byte budget that the slots share. Appends build a sample up,
 * registration makes it playable, and the next non-empty append after that starts it over.
 * Refusals return before anything changes, so used_bytes_ stays the sum of the slots' data sizes.
 */
#include "machine/zindo/sample_memory.h"

namespace machine::zindo {

SlotResult SampleMemory::append(int slot, std::span<const uint8_t> bytes) {
  if (!is_slot(slot)) return SlotResult::BAD_SLOT;
  if (bytes.empty()) return SlotResult::OK;
  Sample& sample = at(slot);
  uint32_t replaced = sample.registered ? uint32_t(sample.data.size()) : 0;
  // A registered sample's bytes count as free because this append replaces them: with 100 of 100
  // bytes used, 60 of them registered here, 60 new ones fit. The sum is 64-bit so that it cannot
  // wrap below the limit.
  if (uint64_t{used_bytes_} - replaced + bytes.size() > capacity_bytes_) return SlotResult::FULL;
  if (sample.registered) {
    sample.data.clear();
    sample.registered = false;
    sample.bits = 0;
  }
  sample.data.insert(sample.data.end(), bytes.begin(), bytes.end());
  used_bytes_ = uint32_t(used_bytes_ - replaced + bytes.size());
  return SlotResult::OK;
}

SlotResult SampleMemory::discard(int slot) {
  if (!is_slot(slot)) return SlotResult::BAD_SLOT;
  Sample& sample = at(slot);
  // Must come before the reset, which empties the data being counted.
  used_bytes_ -= uint32_t(sample.data.size());
  sample = Sample{};
  return SlotResult::OK;
}

SlotResult SampleMemory::register_sample(int slot, bool eight_bit) {
  if (!is_slot(slot)) return SlotResult::BAD_SLOT;
  Sample& sample = at(slot);
  if (sample.data.empty()) return SlotResult::NO_DATA;
  sample.registered = true;
  sample.bits = eight_bit ? 8 : 16;
  return SlotResult::OK;
}

// The slots keep their host storage, so the next bank is not built again through
// fresh allocations and page faults.
void SampleMemory::clear() {
  for (Sample& sample : slots_) {
    sample.data.clear();
    sample.registered = false;
    sample.bits = 0;
    sample.plays = 0;
  }
  used_bytes_ = 0;
}

bool SampleMemory::play(int slot) {
  if (!is_slot(slot) || !at(slot).registered) return false;
  ++at(slot).plays;
  return true;
}

const Sample* SampleMemory::sample(int slot) const {
  return is_slot(slot) ? &slots_[size_t(slot - FIRST_SLOT)] : nullptr;
}

}  // namespace machine::zindo
