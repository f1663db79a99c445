/*
 * Keeps the last value of each register and passes timestamped writes to the listeners after
 * storing them; registers past the count are ignored.
 */
#include "machine/mxdrv/register_file.h"

namespace machine::mxdrv {

RegisterFile::RegisterFile(const Clock& clock, uint16_t register_count) : clock_(clock), values_(register_count, 0) {}

void RegisterFile::write(uint8_t reg, uint8_t value) {
  if (reg >= values_.size()) return;
  values_[reg] = value;
  RegisterWrite event{clock_.now_ns(), reg, value};
  for (const Listener& listener : listeners_) listener(event);
}

}  // namespace machine::mxdrv
