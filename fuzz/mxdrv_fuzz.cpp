// MXDRV against arbitrary song bytes: load them as function 02h would, and when the
// driver takes them, play a bounded number of ticks. Nothing may crash, hang or read
// outside the song, and the part records must stay within what the meters read.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "machine/machine.h"
#include "machine/mxdrv/mxdrv.h"

namespace {

constexpr size_t SONG_BYTES_MAX = 0xFFFF;
// Idle steps: ticks, with the vertical sync's events in between.
constexpr int STEPS = 1000;

void check_records(machine::Machine& m) {
  using namespace machine::mxdrv;
  const uint8_t* records = m.memory().ram(runtime::FarPtr{m.mxdrv()->segment(), RECORDS_OFFSET}.linear());
  for (int part = 0; part < PART_COUNT; ++part) {
    const uint8_t* record = records + part * RECORD_BYTES;
    if (record[0x07] > 127 || (record[0x01] & 0x7E) || (record[0x0E] & ~0x03)) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static machine::Machine m{machine::MachineConfig{}};
  machine::mxdrv::Mxdrv& driver = *m.mxdrv();
  if (size > SONG_BYTES_MAX) return 0;
  if (!driver.load(std::span(data, size))) return 0;
  driver.play();
  for (int step = 0; step < STEPS && driver.sequencer().playing(); ++step) {
    m.idle();
    check_records(m);
  }
  driver.stop();
  return 0;
}
