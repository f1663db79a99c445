#pragma once
// Keyboard polling through the keyboard BIOS (INT 18h). Nothing here ever waits.

#include <cstdint>

namespace display {

// Shift-key state bits (INT 18h function 02h).
constexpr uint8_t SHIFT_SHIFT = 0x01;
constexpr uint8_t SHIFT_CAPS = 0x02;
constexpr uint8_t SHIFT_KANA = 0x04;
constexpr uint8_t SHIFT_GRPH = 0x08;
constexpr uint8_t SHIFT_CTRL = 0x10;

// Scan codes of the keys the screens react to.
constexpr uint8_t KEY_ESC = 0x00;
constexpr uint8_t KEY_1 = 0x01;
constexpr uint8_t KEY_8 = 0x08;
constexpr uint8_t KEY_YEN = 0x0D;
constexpr uint8_t KEY_BS = 0x0E;
constexpr uint8_t KEY_RETURN = 0x1C;
constexpr uint8_t KEY_L = 0x25;
constexpr uint8_t KEY_SPACE = 0x34;
constexpr uint8_t KEY_ROLL_UP = 0x36;
constexpr uint8_t KEY_ROLL_DOWN = 0x37;
constexpr uint8_t KEY_UP = 0x3A;
constexpr uint8_t KEY_LEFT = 0x3B;
constexpr uint8_t KEY_RIGHT = 0x3C;
constexpr uint8_t KEY_DOWN = 0x3D;
constexpr uint8_t KEY_HOME_CLR = 0x3E;
constexpr uint8_t KEY_KEYPAD_7 = 0x42;
constexpr uint8_t KEY_KEYPAD_8 = 0x43;
constexpr uint8_t KEY_KEYPAD_9 = 0x44;
constexpr uint8_t KEY_KEYPAD_4 = 0x46;
constexpr uint8_t KEY_KEYPAD_5 = 0x47;
constexpr uint8_t KEY_KEYPAD_6 = 0x48;
constexpr uint8_t KEY_KEYPAD_1 = 0x4A;
constexpr uint8_t KEY_KEYPAD_2 = 0x4B;
constexpr uint8_t KEY_KEYPAD_3 = 0x4C;
constexpr uint8_t KEY_KEYPAD_0 = 0x4E;
constexpr uint8_t KEY_F1 = 0x62;
constexpr uint8_t KEY_F2 = 0x63;
constexpr uint8_t KEY_F3 = 0x64;
constexpr uint8_t KEY_F6 = 0x67;
constexpr uint8_t KEY_F7 = 0x68;
constexpr uint8_t KEY_F8 = 0x69;

// The key word waiting in the BIOS's buffer (scan code high, character low), taken out
// of it; 0 when none waits.
uint16_t read_key();
// The shift-key state byte.
uint16_t read_shift();

constexpr uint8_t scan_code(uint16_t key_word) { return uint8_t(key_word >> 8); }

}  // namespace display
