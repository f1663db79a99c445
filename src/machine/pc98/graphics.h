#pragma once
// Graphic VRAM: four 32 KiB planes, the GRCG in front of them, the palettes and the
// display mode flip-flop.
//
// Memory (80 bytes a row, bit 7 the leftmost dot; colour = I*8 + G*4 + R*2 + B)
//   A8000-AFFFF  plane 0, blue          B8000-BFFFF  plane 2, green
//   B0000-B7FFF  plane 1, red           E0000-E7FFF  plane 3, intensity
// The intensity plane exists only in 16-colour analog mode: in 8-colour mode its window
// reads FFh (an empty bus) and ignores writes, and the GRCG leaves it alone.
//
// Ports (all 8-bit)
//   6Ah  w   mode flip-flop 2: 00h 8-colour, 01h 16-colour analog (other flip-flops ignored)
//   7Ch  w   GRCG mode  7 ------- on
//                       - 6 ------ 0 = TDW (tile write) / TCR (tile compare read), 1 = RMW
//                       ---- 3210  1 = leave plane I G R B alone
//            a write also restarts the tile sequence at blue
//   7Eh  w   GRCG tile: blue, red, green, intensity in turn, wrapping
//   A8h  rw  16-colour: palette index 0-15          8-colour: digital entries 3 (7-4), 7 (3-0)
//   AAh  rw  16-colour: green level of the entry    8-colour: digital entries 1, 5
//   ACh  rw  16-colour: red level                   8-colour: digital entries 2, 6
//   AEh  rw  16-colour: blue level                  8-colour: digital entries 0, 4
//            (a digital entry is 3 bits G R B; an analog level is 4 bits)
//
// With the GRCG on, a write through any present plane's window at offset X stores into
// every enabled plane at X: TDW stores the plane's tile, RMW stores
// (old AND NOT data) OR (tile AND data). A read in TDW/TCR mode gives the tile compare
// (1 where every enabled plane equals its tile bit); in RMW mode the plain byte.
//
// Not emulated: the second page (ports A4h/A6h) and the 200-line display areas. The
// area that INT 18h 42h selects is kept for the dump; the picture is always the
// 640 x 400 page.

#include <array>
#include <cstdint>
#include <cstring>
#include <span>

#include <nlohmann/json.hpp>

#include "machine/core/io_bus.h"
#include "machine/core/memory.h"

namespace machine::pc98 {

class Graphics : public MemoryWindow {
 public:
  static constexpr int WIDTH = 640;
  static constexpr int HEIGHT = 400;
  static constexpr int ROW_BYTES = WIDTH / 8;
  static constexpr size_t PLANE_BYTES = 0x8000;
  static constexpr int PLANES = 4;
  static constexpr int PLANE_INTENSITY = 3;

  Graphics(Memory& memory, IoBus& io);

  // The four plane windows. What a store or a load through each does under the present
  // GRCG and colour mode is settled when a mode changes, as masks, so that an access is
  // a few operations on the four plane bytes at its offset.
  uint8_t read8(uint32_t linear) override { return load(plane_of(linear), dots_[linear % PLANE_BYTES]); }
  void write8(uint32_t linear, uint8_t value) override {
    store(store_masks(plane_of(linear)), dots_[linear % PLANE_BYTES], value);
  }
  // Memory hands a word here only when both bytes lie in one page, so in one plane.
  uint16_t read16(uint32_t linear) override;
  void write16(uint32_t linear, uint16_t value) override;
  void read_run(uint32_t linear, uint8_t* out, size_t bytes) override;
  void write_run(uint32_t linear, const uint8_t* in, size_t bytes) override;

  // Colour number 0-15 of the dot at (x, y), 640 x 400 (0 outside). In 8-colour mode
  // the intensity plane is not shown: 0-7.
  uint8_t colour(int x, int y) const;
  // The colour number of every dot, row by row (for screenshots and VRAM dumps).
  void frame_colours(std::span<uint8_t, size_t(WIDTH) * HEIGHT> out) const;
  // Analog palette entry as 4-bit levels {red, green, blue}.
  std::array<uint8_t, 3> palette(int index) const;
  // The 4-bit levels {red, green, blue} the display shows for a colour number: the
  // analog palette in 16-colour mode, the digital palette (full or no level) in 8-colour.
  std::array<uint8_t, 3> display_levels(uint8_t colour) const;

  // The bytes of one plane, by offset.
  class PlaneView {
   public:
    PlaneView(const Graphics& graphics, int plane) : graphics_(graphics), shift_(8 * plane) {}
    uint8_t operator[](size_t offset) const { return uint8_t(graphics_.dots_[offset] >> shift_); }
    static constexpr size_t size() { return PLANE_BYTES; }

   private:
    const Graphics& graphics_;
    int shift_;
  };
  PlaneView plane(int index) const { return PlaneView(*this, index); }
  uint8_t tile(int plane) const { return uint8_t(tiles_ >> (8 * plane)); }

  bool shown() const { return shown_; }
  void set_shown(bool on) { shown_ = on; }         // INT 18h 40h / 41h
  void set_display_area(uint8_t ch) { display_area_ = ch; }  // INT 18h 42h
  bool analog() const { return analog_; }           // port 6Ah flip-flop = 16-colour analog
  uint8_t grcg_mode() const { return grcg_mode_; }

  nlohmann::json state_json() const;

 private:
  static constexpr uint8_t GRCG_ON = 0x80;
  static constexpr uint8_t GRCG_RMW = 0x40;
  static constexpr uint32_t PLANE_BASE_BLUE = 0xA8000;
  // A byte's value in each of the four byte lanes; four lanes' value twice over.
  static constexpr uint32_t SPREAD_BYTE = 0x01010101;
  static constexpr uint64_t SPREAD_PAIR = 0x0000000100000001;

  enum class Load : uint8_t { ABSENT, PLANE_BYTE, TILE_COMPARE };

  // The plane of a window address: blue, red, green from A8000h on, intensity at
  // E0000h, seven 32 KiB blocks on from blue's, so the block count from blue's mod 4.
  static int plane_of(uint32_t linear) { return int(((linear >> 15) - (PLANE_BASE_BLUE >> 15)) % PLANES); }
  // What a store through a plane window does under the present modes, taken once for
  // a run of stores: the lanes it may change, those it changes whatever the data (in
  // RMW only where the data has a 1), and whether the tiles or the data go in. Twice
  // over, for the two plane bytes of a word.
  struct StoreMasks {
    uint64_t lanes;
    uint64_t fixed;
    uint64_t tiles;
    bool from_tiles;
  };
  StoreMasks store_masks(int plane) const { return {lanes_[size_t(plane)], fixed_mask_, tiles_, from_tiles_}; }
  // Plane bytes after a store of data spread over their lanes: each plane byte in the
  // window's lanes takes the source's, the GRCG's tile or the data itself where the GRCG
  // is off. The same for one offset's four plane bytes, a word's two offsets or more.
  template <typename Lanes>
  static Lanes stored(Lanes dots, Lanes spread, Lanes lanes, Lanes fixed, Lanes tiles, bool from_tiles) {
    const Lanes mask = (spread | fixed) & lanes;
    const Lanes source = from_tiles ? tiles : spread;
    return dots ^ ((dots ^ source) & mask);
  }
  static void store(const StoreMasks& masks, uint32_t& dots, uint8_t data) {
    dots = stored<uint32_t>(dots, data * SPREAD_BYTE, uint32_t(masks.lanes), uint32_t(masks.fixed), uint32_t(masks.tiles),
                            masks.from_tiles);
  }
  // A word's two plane bytes at once, `dots` the low one's.
  static void store_pair(const StoreMasks& masks, uint32_t* dots, uint16_t data) {
    uint64_t pair;
    std::memcpy(&pair, dots, sizeof pair);
    const uint64_t spread = (uint64_t{uint8_t(data)} | uint64_t{uint8_t(data >> 8)} << 32) * SPREAD_BYTE;
    pair = stored<uint64_t>(pair, spread, masks.lanes, masks.fixed, masks.tiles, masks.from_tiles);
    std::memcpy(dots, &pair, sizeof pair);
  }
  uint8_t load(int plane, uint32_t dots) const {
    switch (load_[size_t(plane)]) {
      case Load::ABSENT: return 0xFF;
      case Load::PLANE_BYTE: return uint8_t(dots >> (8 * plane));
      case Load::TILE_COMPARE: return tile_compare(dots);
    }
    return 0xFF;
  }

  bool grcg_on() const { return grcg_mode_ & GRCG_ON; }
  bool grcg_rmw() const { return grcg_mode_ & GRCG_RMW; }
  int planes_present() const { return analog_ ? PLANES : PLANES - 1; }
  bool plane_enabled(int plane) const { return !(grcg_mode_ & (1 << plane)); }

  // Recomputes the GRCG's masks and the windows' after a change of the GRCG mode or of
  // the colour mode.
  void update_grcg_masks();
  // The tile compare read of the four plane bytes `dots`: 1 where every present
  // enabled plane equals its tile.
  uint8_t tile_compare(uint32_t dots) const {
    uint32_t differ = (dots ^ uint32_t(tiles_)) & store_mask_;
    differ |= differ >> 16;
    differ |= differ >> 8;
    return uint8_t(~differ);
  }
  // The plane byte `plane` in `dots` replaced by `value`.
  static uint32_t with_byte(uint32_t dots, int plane, uint8_t value) {
    const int shift = 8 * plane;
    return (dots & ~(uint32_t{0xFF} << shift)) | uint32_t{value} << shift;
  }

  // The palette port by its order A8h, AAh, ACh, AEh.
  template <int PORT>
  void claim_palette_port(IoBus& io);
  void write_mode(uint8_t value);
  void write_grcg_mode(uint8_t value);
  void write_tile(uint8_t value);
  // The four palette ports, by their order A8h, AAh, ACh, AEh.
  uint8_t read_palette_port(int port);
  void write_palette_port(int port, uint8_t value);

  // The four planes side by side: the byte at offset X of plane p is byte lane p of
  // dots_[X], so that the GRCG reaches all planes at X in one load and one store.
  std::array<uint32_t, PLANE_BYTES> dots_{};
  uint8_t grcg_mode_ = 0;
  // The tiles, plane p in byte lane p, twice over for the two plane bytes of a word.
  uint64_t tiles_ = 0;
  // FFh in the lane of each plane the GRCG stores into and compares (present and
  // enabled), else 0.
  uint32_t store_mask_ = 0;
  int next_tile_ = 0;
  // Per plane window: the lanes a store may change (none while the plane is absent),
  // twice over for the two plane bytes of a word, and what a load gives.
  std::array<uint64_t, PLANES> lanes_{};
  std::array<Load, PLANES> load_{};
  // FFh where a store changes the lanes whatever the data; in RMW it changes them where
  // the data has a 1. Twice over.
  uint64_t fixed_mask_ = 0;
  // The GRCG's tiles are stored, rather than the data.
  bool from_tiles_ = false;

  bool analog_ = false;
  bool shown_ = false;
  uint8_t display_area_ = 0;
  // Analog entries {red, green, blue}; power-on: the sixteen standard colours.
  std::array<std::array<uint8_t, 3>, 16> analog_palette_;
  uint8_t palette_index_ = 0;
  // The digital palette ports A8h, AAh, ACh, AEh; power-on: entry n shows colour n.
  std::array<uint8_t, 4> digital_palette_ = {0x37, 0x15, 0x26, 0x04};
};

}  // namespace machine::pc98
