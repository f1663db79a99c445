// Placeholder until the device is built.
#include "machine/pc98/graphics.h"

namespace machine::pc98 {

Graphics::Graphics(Memory&, IoBus&) {}
uint8_t Graphics::read8(uint32_t) { return 0; }
void Graphics::write8(uint32_t, uint8_t) {}
uint8_t Graphics::colour(int, int) const { return 0; }
std::array<uint8_t, 3> Graphics::palette(int) const { return {}; }
void Graphics::set_display_area(uint8_t) {}
bool Graphics::analog() const { return false; }
uint8_t Graphics::grcg_mode() const { return 0; }
nlohmann::json Graphics::state_json() const { return {}; }

}  // namespace machine::pc98
