// Placeholder until the device is built.
#include "machine/pc98/text_screen.h"

namespace machine::pc98 {

TextScreen::TextScreen(Memory&) {}
void TextScreen::put_char(uint8_t) {}
nlohmann::json TextScreen::state_json() const { return {}; }

}  // namespace machine::pc98
