/*
 * Sets up the port table with one shared do-nothing entry, where every port starts, and gives a
 * port its own entry on its first claim.
 */
#include "machine/core/io_bus.h"

namespace machine {
namespace {

uint8_t empty_read(void*) { return 0xFF; }
void empty_write(void*, uint8_t) {}

}  // namespace

IoBus::IoBus() : ports_{Port{empty_read, empty_write, nullptr}} {}

void IoBus::claim(uint16_t port, void* device, Reader reader, Writer writer) {
  if (slot_[port] == 0) {
    slot_[port] = uint32_t(ports_.size());
    ports_.emplace_back();
  }
  ports_[slot_[port]] = Port{reader ? reader : empty_read, writer ? writer : empty_write, device};
}

}  // namespace machine
