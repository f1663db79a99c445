// Placeholder until the device is built.
#include "machine/pc98/keyboard.h"

namespace machine::pc98 {

Keyboard::Keyboard(Memory&) {}
void Keyboard::key_down(uint8_t) {}
void Keyboard::key_up(uint8_t) {}
void Keyboard::toggle_caps() {}
void Keyboard::toggle_kana() {}

}  // namespace machine::pc98
