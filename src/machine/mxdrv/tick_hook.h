#pragma once
// The tick hook chain. After each tick's sequencing the driver far-calls the current
// hook with SS:BP = part record 0 and DX = the record size; a program's hook does its
// work and far-jumps on to the hook it found installed, so hooks chain. At the end of
// every chain sits the driver's own hook, which returns at once. While suspended (a
// program about to hand the screen to another), no hook is called.

#include <cstdint>

#include "machine/core/cpu.h"

namespace machine::mxdrv {

class TickHook {
 public:
  // `driver_hook` is the far address of the driver's own, empty, hook.
  TickHook(Cpu& cpu, FarPtr driver_hook) : cpu_(cpu), driver_hook_(driver_hook), current_(driver_hook) {}

  FarPtr current() const { return current_; }
  // A null address puts the driver's own hook back.
  void install(FarPtr hook) { current_ = hook.is_null() ? driver_hook_ : hook; }
  bool driver_owned() const { return current_ == driver_hook_; }
  void suspend() { suspended_ = true; }
  void resume() { suspended_ = false; }
  bool suspended() const { return suspended_; }

  void call(FarPtr record0, uint16_t record_bytes);

 private:
  Cpu& cpu_;
  FarPtr driver_hook_;
  FarPtr current_;
  bool suspended_ = false;
};

}  // namespace machine::mxdrv
