#pragma once
// The I/O port space. Devices claim ports with a reader and a writer; an unclaimed port
// reads FFh and ignores writes, as an empty bus does.

#include <cstdint>
#include <functional>
#include <unordered_map>

namespace machine {

class IoBus {
 public:
  using Reader = std::function<uint8_t()>;
  using Writer = std::function<void(uint8_t)>;

  void claim(uint16_t port, Reader reader, Writer writer);

  uint8_t in8(uint16_t port);
  void out8(uint16_t port, uint8_t value);

 private:
  struct Port {
    Reader reader;
    Writer writer;
  };
  std::unordered_map<uint16_t, Port> ports_;
};

}  // namespace machine
