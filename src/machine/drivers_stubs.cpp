// Placeholders until each driver is built; each moves to its own folder.
#include "machine/kmxp/kmxp.h"
#include "machine/mxdrv/mxdrv.h"
#include "machine/zindo/zindo.h"

namespace machine {

mxdrv::Mxdrv::Mxdrv(Machine&) {}
nlohmann::json mxdrv::Mxdrv::state_json() const { return {}; }
zindo::Zindo::Zindo(Machine&) {}
void zindo::Zindo::play_note(int, uint8_t) {}
nlohmann::json zindo::Zindo::state_json() const { return {}; }
kmxp::Kmxp::Kmxp(Machine&) {}

}  // namespace machine
