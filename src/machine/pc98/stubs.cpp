#include "machine/pc98/bios.h"
#include "machine/pc98/cg_rom.h"
#include "machine/pc98/crtc.h"
#include "machine/pc98/graphics.h"
#include "machine/pc98/keyboard.h"
#include "machine/pc98/text_screen.h"

namespace machine::pc98 {

Graphics::Graphics(Memory&, IoBus&) {}
CgRom::CgRom(IoBus&, const std::string&) {}
TextScreen::TextScreen(Memory&) {}
Keyboard::Keyboard(Memory&) {}
Crtc::Crtc(IoBus&, Clock&, Pic&) {}
Bios::Bios(Machine&) {}

}  // namespace machine::pc98
