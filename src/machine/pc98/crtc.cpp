// Placeholder until the device is built.
#include "machine/pc98/crtc.h"

namespace machine::pc98 {

Crtc::Crtc(IoBus&, Clock&, Pic&) {}

}  // namespace machine::pc98
