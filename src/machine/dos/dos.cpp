#include "machine/dos/dos.h"

#include <algorithm>

namespace machine::dos {

Dos::Dos(Machine& machine) : machine_(machine) {}

RunResult Dos::run_process(ProgramEntry entry, std::string_view command_tail) {
  uint16_t psp = machine_.resident_end();
  current_ = {psp, uint16_t(psp + 0x10), uint16_t(psp + 0x1010), 0x0000, 0x1000};
  uint8_t* tail = machine_.memory().ram(uint32_t{psp} * 16 + 0x80);
  size_t length = std::min<size_t>(command_tail.size(), 126);
  tail[0] = uint8_t(length);
  std::copy_n(command_tail.begin(), length, tail + 1);
  tail[1 + length] = 0x0D;
  runtime::PlatformBinding binding(machine_);
  try {
    return {true, uint8_t(entry())};
  } catch (const ProgramExit& exit) {
    return {true, exit.code};
  } catch (const MachineStopped&) {
    return {false, 0};
  }
}

runtime::ProgramSegments Dos::current_segments() const { return current_; }

}  // namespace machine::dos

namespace machine::dos {

void Dos::add_builtin(std::string, ProgramEntry) {}
nlohmann::json Dos::state_json() const { return {}; }

}  // namespace machine::dos
