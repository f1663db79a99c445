// Placeholder until the device is built.
#include "machine/pc98/cg_rom.h"

namespace machine::pc98 {

CgRom::CgRom(IoBus&, const std::string&) {}
std::array<uint8_t, 16> CgRom::ank_glyph(uint8_t) const { return {}; }
std::array<uint16_t, 16> CgRom::kanji_glyph(uint16_t) const { return {}; }

}  // namespace machine::pc98
