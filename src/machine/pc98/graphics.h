#pragma once
// Graphic VRAM: four 32 KiB planes, the GRCG in front of them, the analog palette and
// the display mode flip-flop.

#include <array>
#include <cstdint>

#include <nlohmann/json.hpp>

#include "machine/core/io_bus.h"
#include "machine/core/memory.h"

namespace machine::pc98 {

class Graphics : public MemoryWindow {
 public:
  Graphics(Memory& memory, IoBus& io);

  uint8_t read8(uint32_t linear) override;
  void write8(uint32_t linear, uint8_t value) override;

  // Colour number 0-15 of the dot at (x, y), 640 x 400.
  uint8_t colour(int x, int y) const;
  // Palette entry as 4-bit levels {red, green, blue}.
  std::array<uint8_t, 3> palette(int index) const;

  bool shown() const { return shown_; }
  void set_shown(bool on) { shown_ = on; }       // INT 18h 40h / 41h
  void set_display_area(uint8_t ch);             // INT 18h 42h
  bool analog() const;                            // port 6Ah flip-flop = 16-colour analog
  uint8_t grcg_mode() const;

  nlohmann::json state_json() const;

 private:
  bool shown_ = false;
};

}  // namespace machine::pc98
