#pragma once
// The I/O port space. Devices claim ports with a reader and a writer; an unclaimed port
// reads FFh and ignores writes, as an empty bus does.

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace machine {

class IoBus {
 public:
  using Reader = std::function<uint8_t()>;
  using Writer = std::function<void(uint8_t)>;

  IoBus();

  // A later claim of the same port replaces the earlier one.
  void claim(uint16_t port, Reader reader, Writer writer);

  uint8_t in8(uint16_t port) {
    const Port& p = ports_[slot_[port]];
    return p.reader ? p.reader() : uint8_t{0xFF};
  }
  void out8(uint16_t port, uint8_t value) {
    const Port& p = ports_[slot_[port]];
    if (p.writer) p.writer(value);
  }

 private:
  struct Port {
    Reader reader;
    Writer writer;
  };
  static constexpr size_t PORTS = 0x10000;
  // Every port's entry in ports_, looked up directly on each access; entry 0 is the
  // empty bus (no reader, no writer), where every port starts.
  std::array<uint32_t, PORTS> slot_{};
  std::vector<Port> ports_;
};

}  // namespace machine
