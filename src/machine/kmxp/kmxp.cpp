// Placeholder until the program is built.
#include "machine/kmxp/kmxp.h"

namespace machine::kmxp {

Kmxp::Kmxp(Machine&) {}

}  // namespace machine::kmxp
