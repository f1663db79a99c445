/*
 * Turns key presses and releases into the BIOS's bitmap and shift state in emulated memory, and
 * into key words in a ring buffer. Those memory bytes are the only record of held keys, so held()
 * and shift_state() read them back. key_down() updates them before it builds the word, and
 * take_key() hands words out in press order.
 */
#include "machine/pc98/keyboard.h"

#include "machine/core/bios_area.h"

namespace machine::pc98 {
namespace {

// The bitmap's 16 bytes cover codes 00h-7Fh; code 80h would land on the byte after them, the shift
// state.
constexpr uint8_t FIRST_NO_KEY = 0x80;
constexpr uint32_t SHIFT_KEYS_BYTE = BIOS_KEY_BITMAP + (SCAN_SHIFT >> 3);
constexpr uint8_t SHIFT_STATE_BITS = 0x1F;

}  // namespace

Keyboard::Keyboard(Memory& memory, Pic& pic) : memory_(memory), pic_(pic) {}

bool Keyboard::held(uint8_t scan) const {
  if (scan >= FIRST_NO_KEY) return false;
  return (*memory_.ram(BIOS_KEY_BITMAP + (scan >> 3)) >> (scan & 7)) & 1;
}

void Keyboard::set_held(uint8_t scan, bool on) {
  uint8_t* byte = memory_.ram(BIOS_KEY_BITMAP + (scan >> 3));
  uint8_t bit = uint8_t(1u << (scan & 7));
  *byte = on ? uint8_t(*byte | bit) : uint8_t(*byte & ~bit);
  *memory_.ram(BIOS_SHIFT_STATE) = shift_state();
}

uint8_t Keyboard::shift_state() const { return *memory_.ram(SHIFT_KEYS_BYTE) & SHIFT_STATE_BITS; }

void Keyboard::key_down(uint8_t scan) {
  if (scan >= FIRST_NO_KEY) return;
  if (scan == SCAN_CAPS || scan == SCAN_KANA) {
    set_held(scan, !held(scan));
    return;
  }
  set_held(scan, true);
  if (scan == SCAN_STOP) {
    // Set before the interrupt is raised, so that take_stop() already reports the press when the
    // routine asks.
    stop_pending_ = true;
    pic_.raise(IRQ_KEYBOARD);
    return;
  }
  std::optional<uint16_t> word = key_word(scan, shift_state());
  if (!word || count_ == BUFFER_WORDS) return;
  buffer_[(head_ + count_) % BUFFER_WORDS] = *word;
  ++count_;
}

void Keyboard::key_up(uint8_t scan) {
  if (scan >= FIRST_NO_KEY || scan == SCAN_CAPS || scan == SCAN_KANA) return;
  set_held(scan, false);
}

std::optional<uint16_t> Keyboard::peek_key() const {
  if (count_ == 0) return std::nullopt;
  return buffer_[head_];
}

std::optional<uint16_t> Keyboard::take_key() {
  std::optional<uint16_t> word = peek_key();
  if (word) {
    head_ = (head_ + 1) % BUFFER_WORDS;
    --count_;
  }
  return word;
}

bool Keyboard::take_stop() {
  bool pending = stop_pending_;
  stop_pending_ = false;
  return pending;
}

}  // namespace machine::pc98
