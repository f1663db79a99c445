#include "machine/core/io_bus.h"

namespace machine {

void IoBus::claim(uint16_t port, Reader reader, Writer writer) {
  ports_[port] = Port{std::move(reader), std::move(writer)};
}

uint8_t IoBus::in8(uint16_t port) {
  auto it = ports_.find(port);
  if (it == ports_.end() || !it->second.reader) return 0xFF;
  return it->second.reader();
}

void IoBus::out8(uint16_t port, uint8_t value) {
  auto it = ports_.find(port);
  if (it != ports_.end() && it->second.writer) it->second.writer(value);
}

}  // namespace machine
