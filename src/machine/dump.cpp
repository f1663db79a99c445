#include "machine/machine.h"

namespace machine {

nlohmann::json Machine::state_json() { return nlohmann::json::object(); }

}  // namespace machine
