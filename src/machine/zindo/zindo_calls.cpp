// The INT F4h calls: one small function per function number.
#include <vector>

#include "machine/zindo/zindo.h"

namespace machine::zindo {

namespace {

constexpr uint8_t UNKNOWN_CALL = 0xFF;
constexpr uint8_t WIDTH_16_BIT = 0;
constexpr uint8_t WIDTH_8_BIT = 1;
constexpr uint8_t VOLUME_MASK = 0x0F;
constexpr uint8_t SWITCH_MASK = 0x01;

// Shared by the get calls; success in AL overwrites the function number that chose the call.
void put_pair(Regs& regs, BytePair pair) {
  regs.set_dh(pair.high);
  regs.set_dl(pair.low);
  regs.set_al(0);
}

// Bits outside the mask are dropped, not refused: a volume of 1Fh in DH is taken as 0Fh and the
// call still succeeds.
BytePair take_pair(Regs& regs, uint8_t mask) {
  regs.set_al(0);
  return {uint8_t(regs.dh() & mask), uint8_t(regs.dl() & mask)};
}

void report(Regs& regs, SlotResult result) { regs.set_al(uint8_t(result)); }

}  // namespace

// Numbers without an entry keep the null pointer the tables start with, which dispatch and
// settings answer with FFh. The handler is registered at the very address the vector gets, the
// start of the resident segment.
void Zindo::install_calls() {
  calls_[0x00] = &Zindo::settings;
  calls_[0x04] = &Zindo::discard;
  calls_[0x05] = &Zindo::append;
  calls_[0x06] = &Zindo::register_sample;
  calls_[0x09] = &Zindo::clear;
  settings_calls_[0x12] = &Zindo::work_area;
  settings_calls_[0x20] = &Zindo::get_volume;
  settings_calls_[0x21] = &Zindo::set_volume;
  settings_calls_[0x22] = &Zindo::get_state;
  settings_calls_[0x23] = &Zindo::set_state;
  settings_calls_[0x24] = &Zindo::get_switches;
  settings_calls_[0x25] = &Zindo::set_switches;
  settings_calls_[0x26] = &Zindo::get_effect;
  machine_.cpu().register_handler_at({segment_, 0}, [this](Regs& regs) { dispatch(regs); });
  machine_.cpu().set_vector(ZINDO_VECTOR, {segment_, 0});
}

void Zindo::dispatch(Regs& regs) {
  if (Call call = calls_[regs.ah()]) {
    (this->*call)(regs);
  } else {
    regs.set_al(UNKNOWN_CALL);
  }
}

void Zindo::settings(Regs& regs) {
  // AL selects the function here and carries the result afterwards, so it is read before the call
  // overwrites it.
  if (Call call = settings_calls_[regs.al()]) {
    (this->*call)(regs);
  } else {
    regs.set_al(UNKNOWN_CALL);
  }
}

void Zindo::work_area(Regs& regs) {
  regs.dx = ZINDO_WORK_OFFSET;
  regs.set_al(0);
}

void Zindo::get_volume(Regs& regs) { put_pair(regs, volume_); }
void Zindo::set_volume(Regs& regs) {
  volume_ = take_pair(regs, VOLUME_MASK);
  // Listeners get the masked pair, as stored.
  emit({.kind = PcmEvent::OUTPUT, .output = volume_});
}
void Zindo::get_state(Regs& regs) { put_pair(regs, state_); }
void Zindo::set_state(Regs& regs) { state_ = take_pair(regs, 0xFF); }
void Zindo::get_switches(Regs& regs) { put_pair(regs, switches_); }
void Zindo::set_switches(Regs& regs) {
  // Stored first, because apply_switches is not handed the new pair.
  switches_ = take_pair(regs, SWITCH_MASK);
  apply_switches();
}
void Zindo::get_effect(Regs& regs) { put_pair(regs, effect_); }

void Zindo::discard(Regs& regs) {
  // The slot is saved before report puts the result in AL; otherwise sample_changed would be given
  // the result code as its slot.
  int slot = regs.al();
  report(regs, samples_.discard(slot));
  sample_changed(slot);
}

// The block is read as REP MOVSB would read it: the offset wraps within DS. It passes
// through a buffer kept from call to call, as a bank is sent a block at a time.
void Zindo::append(Regs& regs) {
  // One call carries at most 65535 bytes, so a longer sample takes several appends to the same
  // slot. CX = 0 gives an empty block, which changes nothing in a valid slot.
  append_block_.resize(regs.cx);
  machine_.memory().read_block(regs.ds, regs.si, append_block_.data(), append_block_.size());
  int slot = regs.al();
  report(regs, samples_.append(slot, append_block_));
  sample_changed(slot);
}

void Zindo::register_sample(Regs& regs) {
  // The width is checked before the slot, so a bad CH reports 4 even when the slot number is bad
  // or the slot is empty.
  if (regs.ch() != WIDTH_8_BIT && regs.ch() != WIDTH_16_BIT) {
    report(regs, SlotResult::BAD_FORMAT);
    return;
  }
  int slot = regs.al();
  report(regs, samples_.register_sample(slot, regs.ch() == WIDTH_8_BIT));
  sample_changed(slot);
}

void Zindo::clear(Regs& regs) {
  samples_.clear();
  // One event stands for all 96 slots.
  sample_changed(EVERY_SLOT);
  ++clears_;
  regs.set_al(0);
}

}  // namespace machine::zindo
