#pragma once
// The I/O port space. Devices claim ports with a reader and a writer; an unclaimed port
// reads FFh and ignores writes, as an empty bus does.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace machine {

class IoBus {
 public:
  // A port's read and write, called with the device that claimed it: plain functions,
  // so that an access is one indirect call.
  using Reader = uint8_t (*)(void* device);
  using Writer = void (*)(void* device, uint8_t value);

  IoBus();

  // A later claim of the same port replaces the earlier one. A null reader or writer
  // leaves that way the empty bus's.
  void claim(uint16_t port, void* device, Reader reader, Writer writer);

  uint8_t in8(uint16_t port) {
    const Port& p = ports_[slot_[port]];
    return p.reader(p.device);
  }
  void out8(uint16_t port, uint8_t value) {
    const Port& p = ports_[slot_[port]];
    p.writer(p.device, value);
  }

 private:
  struct Port {
    Reader reader;
    Writer writer;
    void* device;
  };
  static constexpr size_t PORTS = 0x10000;
  // Every port's entry in ports_, looked up directly on each access; entry 0 is the
  // empty bus, where every port starts.
  std::array<uint32_t, PORTS> slot_{};
  std::vector<Port> ports_;
};

}  // namespace machine
