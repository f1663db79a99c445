#pragma once
// The two 8259 interrupt controllers of the PC-9801, master and slave (cascaded on the
// master's IR7). Requests are edge-latched; a request waits while its line is masked,
// while the processor's interrupt flag is clear, or while a request of equal or higher
// priority is in service (until its end-of-interrupt).
//
// 00h  master command: 20h non-specific EOI     08h  slave command
// 02h  master mask (OCW1): bit n masks IRQ n     0Ah  slave mask: bit n masks IRQ 8+n
// IRQ 0-7 -> INT 08h-0Fh, IRQ 8-15 -> INT 10h-17h. IRQ 2 is the CRTC's vertical sync.

#include <cstdint>
#include <optional>

#include "machine/core/clock.h"
#include "machine/core/io_bus.h"

namespace machine {

constexpr uint16_t PORT_PIC_MASTER_COMMAND = 0x00;
constexpr uint16_t PORT_PIC_MASTER_MASK = 0x02;
constexpr uint16_t PORT_PIC_SLAVE_COMMAND = 0x08;
constexpr uint16_t PORT_PIC_SLAVE_MASK = 0x0A;
constexpr uint8_t PIC_EOI = 0x20;
constexpr int IRQ_VSYNC = 2;
constexpr int IRQ_CASCADE = 7;
constexpr int IRQ_SOUND = 12;

class Pic {
 public:
  // A request raised or unmasked wakes `clock` (clock.h), so that the next platform
  // call looks at it.
  Pic(IoBus& io, Clock& clock);

  void raise(int irq);
  // The request to serve next, if any may be served now. Asked at every platform call,
  // when most of the time no unmasked line requests at all: that answer stays inline.
  std::optional<int> next_deliverable() const {
    if (!any_unmasked_request()) return std::nullopt;
    return next_by_priority();
  }
  // Whether any line requests unmasked, in service or not: the cheap test before the
  // full priority rules.
  bool any_unmasked_request() const { return (irr_ & ~mask_) != 0; }
  // Moves a request into service; returns its interrupt vector.
  uint8_t acknowledge(int irq);

  uint8_t master_mask() const { return uint8_t(mask_); }
  uint8_t slave_mask() const { return uint8_t(mask_ >> 8); }
  uint16_t requests() const { return irr_; }
  uint16_t in_service() const { return isr_; }

 private:
  std::optional<int> next_by_priority() const;
  void end_of_interrupt(int first_irq);
  void set_mask(uint16_t mask);

  Clock& clock_;
  uint16_t irr_ = 0;
  uint16_t isr_ = 0;
  uint16_t mask_ = 0;
};

}  // namespace machine
