#pragma once
// The keyboard as the BIOS keeps it: the 16-word key buffer, the key-state bitmap at
// 0000:052A and the shift state.

#include <cstdint>

#include "machine/core/memory.h"

namespace machine::pc98 {

class Keyboard {
 public:
  explicit Keyboard(Memory& memory);

  // A key goes down / up: the bitmap follows, and a key with a key word puts it in
  // the buffer on the way down (with the shift state of that moment).
  void key_down(uint8_t scan);
  void key_up(uint8_t scan);
  // CAPS and KANA are mechanical locks.
  void toggle_caps();
  void toggle_kana();
};

}  // namespace machine::pc98
