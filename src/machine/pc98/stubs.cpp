// Placeholders until each device is built; each moves to its own file.
#include "machine/pc98/bios.h"
#include "machine/pc98/cg_rom.h"
#include "machine/pc98/crtc.h"
#include "machine/pc98/graphics.h"
#include "machine/pc98/keyboard.h"
#include "machine/pc98/text_screen.h"

namespace machine::pc98 {

// Empty bodies for the device classes: calls that would change a device are dropped, and reads
// give zero, false or an empty value. No state is kept, so what is written through write8 is not
// seen by read8.
Graphics::Graphics(Memory&, IoBus&) {}
uint8_t Graphics::read8(uint32_t) { return 0; }
void Graphics::write8(uint32_t, uint8_t) {}
uint8_t Graphics::colour(int, int) const { return 0; }
std::array<uint8_t, 3> Graphics::palette(int) const { return {}; }
void Graphics::set_display_area(uint8_t) {}
bool Graphics::analog() const { return false; }
uint8_t Graphics::grcg_mode() const { return 0; }
// Empty braces make a JSON null here, not an empty object, so a caller sees no keys.
nlohmann::json Graphics::state_json() const { return {}; }

CgRom::CgRom(IoBus&, const std::string&) {}
// The braces zero all sixteen rows, so each character comes out as a blank glyph.
std::array<uint8_t, 16> CgRom::ank_glyph(uint8_t) const { return {}; }
std::array<uint16_t, 16> CgRom::kanji_glyph(uint16_t) const { return {}; }

TextScreen::TextScreen(Memory&) {}
void TextScreen::put_char(uint8_t) {}
nlohmann::json TextScreen::state_json() const { return {}; }

Keyboard::Keyboard(Memory&) {}
void Keyboard::key_down(uint8_t) {}
void Keyboard::key_up(uint8_t) {}
void Keyboard::toggle_caps() {}
void Keyboard::toggle_kana() {}

Crtc::Crtc(IoBus&, Clock&, Pic&) {}
Bios::Bios(Machine&) {}

}  // namespace machine::pc98
