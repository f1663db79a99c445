#pragma once
// The text screen: text VRAM at A000h (codes) and A200h (attributes), 80 x 25, the
// cursor, the function-key line, and the console that INT DCh writes to.

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "machine/core/memory.h"

namespace machine::pc98 {

class TextScreen {
 public:
  explicit TextScreen(Memory& memory);

  // One byte to the console: printable characters at the cursor, CR, LF, and the
  // escape sequences it knows.
  void put_char(uint8_t c);

  nlohmann::json state_json() const;
};

}  // namespace machine::pc98
