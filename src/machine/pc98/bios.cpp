// Placeholder until the device is built.
#include "machine/pc98/bios.h"

namespace machine::pc98 {

Bios::Bios(Machine&) {}

}  // namespace machine::pc98
