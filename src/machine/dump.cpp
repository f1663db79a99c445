// The machine's state as the headless runner dumps it: each device gives its own
// section; what belongs to no single device (the program's run, the vector table, the
// interrupt mask) is gathered here.
#include <cstdio>

#include "machine/dos/dos.h"
#include "machine/machine.h"
#include "machine/mxdrv/mxdrv.h"
#include "machine/pc98/graphics.h"
#include "machine/pc98/text_screen.h"
#include "machine/zindo/zindo.h"

namespace machine {
namespace {

// A driver that was not loaded leaves its vector empty: it is simply not resident.
nlohmann::json driver_section(const auto* driver) {
  if (!driver) return {{"resident", false}};
  return driver->state_json();
}

}  // namespace

nlohmann::json Machine::state_json() {
  nlohmann::json dump;
  dump["running"] = program_running_;
  dump["exit_code"] = exit_code_ ? nlohmann::json(*exit_code_) : nlohmann::json(nullptr);
  dump["time_ns"] = clock_.now_ns();
  dump["text"] = text_->state_json();
  dump["graphics"] = graphics_->state_json();

  nlohmann::json changed = nlohmann::json::array();
  for (int v = 0; v < 256; ++v) {
    if (cpu_.vector(uint8_t(v)) == initial_vectors_[v]) continue;
    char name[3];
    std::snprintf(name, sizeof name, "%02X", v);
    changed.push_back(name);
  }
  dump["vectors_changed"] = changed;
  dump["irq_mask"] = pic_.master_mask();

  // DOS keeps the program's standard output and the command lines its interpreter ran;
  // the dump shows them at the top.
  nlohmann::json dos = dos_->state_json();
  for (const char* key : {"stdout", "exec"}) {
    dump[key] = dos[key];
    dos.erase(key);
  }
  dump["dos"] = dos;

  dump["mxdrv"] = driver_section(mxdrv_.get());
  dump["zindo"] = driver_section(zindo_.get());
  return dump;
}

}  // namespace machine
