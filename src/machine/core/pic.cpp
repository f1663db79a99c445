/*
 * Keeps both controllers in three 16-bit words for requests, lines in service and masks, with the
 * master in the low byte and the slave in the high byte. A raised line waits in `irr_` until
 * acknowledge() moves it to `isr_`, where it holds back lower priorities until an end-of-interrupt
 * arrives at the command port of its controller.
 */
#include "machine/core/pic.h"

namespace machine {

Pic::Pic(IoBus& io, Clock& clock) : clock_(clock) {
  io.claim(
      PORT_PIC_MASTER_COMMAND, this, [](void* pic) { return uint8_t(static_cast<Pic*>(pic)->irr_); },
      [](void* pic, uint8_t v) {
        if (v == PIC_EOI) static_cast<Pic*>(pic)->end_of_interrupt(0);
      });
  io.claim(
      PORT_PIC_MASTER_MASK, this, [](void* pic) { return static_cast<Pic*>(pic)->master_mask(); },
      [](void* pic, uint8_t v) {
        Pic& p = *static_cast<Pic*>(pic);
        p.set_mask(uint16_t((p.mask_ & 0xFF00) | v));
      });
  io.claim(
      PORT_PIC_SLAVE_COMMAND, this, [](void* pic) { return uint8_t(static_cast<Pic*>(pic)->irr_ >> 8); },
      [](void* pic, uint8_t v) {
        if (v == PIC_EOI) static_cast<Pic*>(pic)->end_of_interrupt(8);
      });
  io.claim(
      PORT_PIC_SLAVE_MASK, this, [](void* pic) { return static_cast<Pic*>(pic)->slave_mask(); },
      [](void* pic, uint8_t v) {
        Pic& p = *static_cast<Pic*>(pic);
        p.set_mask(uint16_t((p.mask_ & 0x00FF) | (v << 8)));
      });
}

void Pic::raise(int irq) {
  irr_ |= uint16_t(1u << irq);
  clock_.wake();
}

void Pic::set_mask(uint16_t mask) {
  mask_ = mask;
  if (any_unmasked_request()) clock_.wake();
}

std::optional<int> Pic::next_by_priority() const {
  // Priority order: IRQ 0..6, then the slave's 8..15 through IR7.
  static constexpr int ORDER[] = {0, 1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 13, 14, 15};
  for (int irq : ORDER) {
    bool slave = irq >= 8;
    int master_line = slave ? IRQ_CASCADE : irq;
    // A master line in service ends the scan: with IRQ 2 in service, only 0 and 1 can still be
    // returned.
    if (isr_ & (1u << master_line)) {
      if (!slave) return std::nullopt;
      // The slave's lines run on while a higher one of the slave is not in service.
      for (int higher = 8; higher <= irq; ++higher)
        if (isr_ & (1u << higher)) return std::nullopt;
    }
    if (!(irr_ & (1u << irq)) || (mask_ & (1u << irq))) continue;
    if (slave && (mask_ & (1u << IRQ_CASCADE))) continue;
    return irq;
  }
  return std::nullopt;
}

uint8_t Pic::acknowledge(int irq) {
  irr_ &= uint16_t(~(1u << irq));
  isr_ |= uint16_t(1u << irq);
  // A slave line occupies the master's IR7 as well, so it takes an end-of-interrupt to each
  // controller to clear both bits. IRQ 12 gives vector 14h.
  if (irq >= 8) isr_ |= uint16_t(1u << IRQ_CASCADE);
  return uint8_t(irq < 8 ? 0x08 + irq : 0x10 + (irq - 8));
}

void Pic::end_of_interrupt(int first_irq) {
  // The lowest number in service has the highest priority and ends first; with none in service
  // nothing changes.
  for (int irq = first_irq; irq < first_irq + 8; ++irq) {
    if (isr_ & (1u << irq)) {
      isr_ &= uint16_t(~(1u << irq));
      return;
    }
  }
}

}  // namespace machine
