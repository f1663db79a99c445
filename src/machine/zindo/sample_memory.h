#pragma once
// The sample memory of the PCM board: 96 slots (100-195), one sample each, within a
// fixed number of bytes. A sample is built from appended blocks and becomes playable
// once it is registered with its sample width. The data is kept exactly as it was
// sent (signed PCM, 16-bit little-endian or 8-bit), so it can be mixed as it stands.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace machine::zindo {

constexpr int FIRST_SLOT = 100;
constexpr int SLOT_COUNT = 96;

// What a call reports in AL: 0 is success, anything else a refusal.
enum class SlotResult : uint8_t {
  OK = 0,
  FULL = 1,        // the bytes do not fit in the sample memory
  NO_DATA = 2,     // register: the slot holds nothing
  BAD_SLOT = 3,    // not a slot number 100-195
  BAD_FORMAT = 4,  // register: a width code other than 8-bit (1) or 16-bit (0)
};

struct Sample {
  std::vector<uint8_t> data;
  bool registered = false;
  uint8_t bits = 0;  // 8 or 16 once registered
  uint64_t plays = 0;
};

class SampleMemory {
 public:
  explicit SampleMemory(uint32_t capacity_bytes) : capacity_bytes_(capacity_bytes) {}

  static bool is_slot(int slot) { return slot >= FIRST_SLOT && slot < FIRST_SLOT + SLOT_COUNT; }

  // Adds bytes to the slot's sample; an append to a registered sample starts a new
  // one. A refused append leaves the slot as it was.
  SlotResult append(int slot, std::span<const uint8_t> bytes);
  SlotResult discard(int slot);
  // Finishes the slot's sample: `eight_bit` selects 8-bit data, else 16-bit.
  SlotResult register_sample(int slot, bool eight_bit);
  void clear();

  // Counts one play of the slot's sample; false when it holds no registered sample.
  bool play(int slot);

  // Null outside the slot range.
  const Sample* sample(int slot) const;
  uint32_t used_bytes() const { return used_bytes_; }
  uint32_t capacity_bytes() const { return capacity_bytes_; }

 private:
  Sample& at(int slot) { return slots_[size_t(slot - FIRST_SLOT)]; }

  uint32_t capacity_bytes_;
  uint32_t used_bytes_ = 0;
  std::array<Sample, SLOT_COUNT> slots_{};
};

}  // namespace machine::zindo
