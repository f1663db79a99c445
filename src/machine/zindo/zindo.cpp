// Placeholder until the driver is built.
#include "machine/zindo/zindo.h"

namespace machine::zindo {

Zindo::Zindo(Machine&) {}
void Zindo::play_note(int, uint8_t) {}
nlohmann::json Zindo::state_json() const { return {}; }

}  // namespace machine::zindo
