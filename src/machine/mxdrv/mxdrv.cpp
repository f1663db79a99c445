// Placeholder until the driver is built.
#include "machine/mxdrv/mxdrv.h"

namespace machine::mxdrv {

Mxdrv::Mxdrv(Machine&) {}
nlohmann::json Mxdrv::state_json() const { return {}; }

}  // namespace machine::mxdrv
