/*
 * Registers kmxp_main with DOS under the name KMXP and keeps no state.
 */
#include "machine/kmxp/kmxp.h"

#include "machine/dos/dos.h"
#include "machine/kmxp/kmxp_program.h"

namespace machine::kmxp {

Kmxp::Kmxp(Machine& machine) { machine.dos().add_builtin("KMXP", kmxp_main); }

}  // namespace machine::kmxp
