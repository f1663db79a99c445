// convert_bank against arbitrary PDX bytes: whatever the table and the data hold, the
// conversion ends with one of its results, ZINDO gets only whole samples of the width
// the slot was registered with, and nothing reads or writes outside its buffers.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "drivers/pcm.h"
#include "fuzz_machine.h"
#include "machine/zindo/zindo.h"
#include "runtime/dos.h"
#include "screens/settings.h"
#include "song/pdx_convert.h"

namespace {

// Larger banks only repeat what the table and the blocks already do, slowly.
constexpr size_t BANK_BYTES_MAX = 256 * 1024;

void check_slots(const machine::zindo::SampleMemory& samples) {
  using machine::zindo::FIRST_SLOT;
  for (int slot = FIRST_SLOT; slot < FIRST_SLOT + machine::zindo::SLOT_COUNT; ++slot) {
    const machine::zindo::Sample& sample = *samples.sample(slot);
    if (sample.registered && sample.bits == 16 && sample.data.size() % 2 != 0) std::abort();
  }
  if (samples.used_bytes() > samples.capacity_bytes()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzz::FuzzMachine fuzz_machine;
  if (size < 1 || size > BANK_BYTES_MAX) return 0;
  // The first byte chooses the 16-bit mode; the rest is the bank.
  const bool limited = data[0] & 0x80;
  const uint8_t pcm16_count = data[0] & 0x7F;
  fuzz_machine.write("BANK.PDX", data + 1, size - 1);
  int result = -1;
  fuzz_machine.run([&] {
    drivers::pcm_clear();
    screens::pcm16_count = pcm16_count;
    uint16_t handle = 0;
    if (runtime::dos::open("BANK.PDX", 0, handle) != 0) std::abort();
    result = song::convert_bank(handle, limited);
    runtime::dos::close(handle);
  });
  if (result < song::CONVERT_DONE || result > song::CONVERT_REFUSED) std::abort();
  check_slots(fuzz_machine.machine().zindo()->samples());
  return 0;
}
