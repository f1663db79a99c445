// Memory blocks: 48h allocate, 49h free, 4Ah resize.
#include "machine/dos/dos.h"
#include "runtime/dos.h"

namespace machine::dos {

using namespace runtime::dos;

void Dos::allocate_memory(Regs& r) {
  std::optional<uint16_t> segment = arena_.allocate(r.bx, process().psp, Arena::Kind::DATA);
  if (!segment) {
    r.bx = arena_.largest_free();
    return fail(r, ERROR_INSUFFICIENT_MEMORY);
  }
  r.ax = *segment;
}

void Dos::free_memory(Regs& r) {
  if (!arena_.release(r.es)) fail(r, ERROR_INVALID_BLOCK);
}

// A block that cannot grow that far stays as it was; BX tells how far it could.
void Dos::resize_memory(Regs& r) {
  if (!arena_.is_block(r.es)) return fail(r, ERROR_INVALID_BLOCK);
  if (std::optional<uint16_t> most = arena_.resize(r.es, r.bx)) {
    r.bx = *most;
    fail(r, ERROR_INSUFFICIENT_MEMORY);
  }
}

}  // namespace machine::dos
