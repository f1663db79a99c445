#include "machine/kmxp/kmxp.h"
#include "machine/mxdrv/mxdrv.h"
#include "machine/zindo/zindo.h"

namespace machine {

mxdrv::Mxdrv::Mxdrv(Machine&) {}
zindo::Zindo::Zindo(Machine&) {}
kmxp::Kmxp::Kmxp(Machine&) {}

}  // namespace machine
