#pragma once
// The keyboard as the BIOS keeps it: the 16-word key buffer, the key-state bitmap and
// the shift state.
//
// 0000:052A-0539  key-state bitmap: bit (scan AND 7) of byte (scan SHR 3), set while
//                 the key is held; CAPS (71h) and KANA (72h) are mechanical locks whose
//                 bits stay set while locked
// 0000:053A       shift state: bit 0 SHIFT, 1 CAPS, 2 KANA, 3 GRPH, 4 CTRL — the low
//                 five bits of the bitmap byte for 70h-77h
//
// Key word: the scan code high (for f.1-f.10 with SHIFT or CTRL: the shifted code
// 82h-8Bh or 92h-9Bh), the character the BIOS makes of it low (keyboard_map.cpp).
// STOP, COPY and the shift keys put nothing in the buffer. STOP raises IRQ 1: the
// BIOS's keyboard interrupt routine then calls INT 06h.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>

#include "machine/core/memory.h"
#include "machine/core/pic.h"

namespace machine::pc98 {

constexpr int IRQ_KEYBOARD = 1;

constexpr uint8_t SCAN_ESC = 0x00;
constexpr uint8_t SCAN_RETURN = 0x1C;
constexpr uint8_t SCAN_SPACE = 0x34;
constexpr uint8_t SCAN_STOP = 0x60;
constexpr uint8_t SCAN_COPY = 0x61;
constexpr uint8_t SCAN_F1 = 0x62;
constexpr uint8_t SCAN_SHIFT = 0x70;
constexpr uint8_t SCAN_CAPS = 0x71;
constexpr uint8_t SCAN_KANA = 0x72;
constexpr uint8_t SCAN_GRPH = 0x73;
constexpr uint8_t SCAN_CTRL = 0x74;

constexpr uint8_t SHIFT_STATE_SHIFT = 0x01;
constexpr uint8_t SHIFT_STATE_CAPS = 0x02;
constexpr uint8_t SHIFT_STATE_KANA = 0x04;
constexpr uint8_t SHIFT_STATE_GRPH = 0x08;
constexpr uint8_t SHIFT_STATE_CTRL = 0x10;

// The key word the BIOS gives for `scan` under `shift_state`; none for the keys that
// put nothing in the buffer (and for codes that are no key).
std::optional<uint16_t> key_word(uint8_t scan, uint8_t shift_state);

// The names the key script and the window front end use for keys (ESC, 0-9, A-Z,
// YEN, BS, TAB, RETURN, SPACE, ROLLUP, ROLLDOWN, INS, DEL, UP, LEFT, RIGHT, DOWN, HOME,
// HELP, KP0-KP9, F1-F10, STOP, COPY, SHIFT, CTRL, GRPH, CAPS, KANA), upper case.
struct KeyName {
  std::string_view name;
  uint8_t scan;
};
std::span<const KeyName> key_names();
// The scan code of a key name, matched without regard to case.
std::optional<uint8_t> scan_code(std::string_view name);

class Keyboard {
 public:
  static constexpr size_t BUFFER_WORDS = 16;

  Keyboard(Memory& memory, Pic& pic);

  // A key goes down / up: the bitmap follows, and a key with a key word puts it in
  // the buffer on the way down (with the shift state of that moment; a key held down
  // again repeats). A full buffer drops the word. Pressing CAPS or KANA toggles its
  // lock; releasing them does nothing.
  void key_down(uint8_t scan);
  void key_up(uint8_t scan);
  void toggle_caps() { key_down(SCAN_CAPS); }
  void toggle_kana() { key_down(SCAN_KANA); }

  bool held(uint8_t scan) const;
  uint8_t shift_state() const;

  std::optional<uint16_t> peek_key() const;
  std::optional<uint16_t> take_key();
  size_t buffered() const { return count_; }

  // The keyboard interrupt's question: was STOP pressed since it last asked?
  bool take_stop();

  // Whoever types for the user (the host) learns here when a program is ready for a
  // key: `listener` runs each time a program asks the BIOS for one and none waits,
  // before the BIOS lets time pass. None: nobody listens.
  void set_wait_listener(std::function<void()> listener) { wait_listener_ = std::move(listener); }
  // The BIOS's: a program asked for a key and the buffer is empty.
  void tell_waiting() {
    if (wait_listener_) wait_listener_();
  }

 private:
  void set_held(uint8_t scan, bool on);

  Memory& memory_;
  Pic& pic_;
  uint16_t buffer_[BUFFER_WORDS] = {};
  size_t head_ = 0;
  size_t count_ = 0;
  bool stop_pending_ = false;
  std::function<void()> wait_listener_;
};

}  // namespace machine::pc98
