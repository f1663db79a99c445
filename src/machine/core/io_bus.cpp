#include "machine/core/io_bus.h"

namespace machine {

IoBus::IoBus() : ports_(1) {}

void IoBus::claim(uint16_t port, Reader reader, Writer writer) {
  if (slot_[port] == 0) {
    slot_[port] = uint32_t(ports_.size());
    ports_.emplace_back();
  }
  ports_[slot_[port]] = Port{std::move(reader), std::move(writer)};
}

}  // namespace machine
