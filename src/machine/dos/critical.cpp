// The vectors DOS sets at power-on: INT 20h-24h and the STOP key's INT 06h, and the
// critical-error call for a drive without a disk.
#include "machine/core/bios_area.h"
#include "machine/dos/dos.h"
#include "machine/pc98/text_screen.h"
#include "runtime/dos.h"

namespace machine::dos {

using namespace runtime::dos;

namespace {

// A handler that keeps answering "retry" for a disk that cannot come gets "fail" in
// the end, where DOS would wait for ever.
constexpr int MAX_RETRIES = 3;

}  // namespace

void Dos::install_default_vectors() {
  Cpu& cpu = machine_.cpu();
  auto install = [&](uint8_t vector, Handler handler) {
    cpu.set_vector(vector, cpu.register_handler(DOS_SEGMENT, std::move(handler)));
  };
  install(0x20, [this](Regs&) { terminate(0, Termination::NORMAL); });
  install(0x21, [this](Regs& r) { int21(r); });
  // Where a process goes when it ends: the host's stack takes care of it.
  install(0x22, [](Regs&) {});
  install(0x23, [this](Regs&) { terminate(0, Termination::CTRL_C); });
  // No one is there to answer "Abort, Retry, Fail?": say what happened and fail.
  install(0x24, [this](Regs& r) {
    std::string message = std::string("Not ready reading drive ") + char('A' + r.al()) + "\r\n";
    for (char c : message) machine_.text().put_char(uint8_t(c));
    r.set_al(CRITICAL_FAIL);
  });
  // STOP: what Ctrl-C does, through the INT 23h vector.
  install(0x06, [this](Regs& r) { machine_.cpu().software_interrupt(0x23, r); });
}

uint16_t Dos::drive_not_ready(uint8_t drive) {
  // DOS serves no disk call from inside the critical-error handler.
  if (in_critical_error_) return ERROR_FAIL_ON_INT24;
  struct InHandler {
    bool& flag;
    explicit InHandler(bool& f) : flag(f) { flag = true; }
    ~InHandler() { flag = false; }
  };
  for (int attempt = 0; attempt <= MAX_RETRIES; ++attempt) {
    Regs r;
    r.set_ah(CRITICAL_ALLOW_FAIL | CRITICAL_ALLOW_RETRY);
    r.set_al(drive);
    r.di = CRITICAL_DRIVE_NOT_READY;
    {
      InHandler in_handler(in_critical_error_);
      machine_.cpu().software_interrupt(0x24, r);
    }
    switch (r.al()) {
      case CRITICAL_RETRY: continue;
      case CRITICAL_ABORT: terminate(0, Termination::CRITICAL_ERROR);
      // Ignore is not allowed for a missing disk: DOS takes it as fail.
      case CRITICAL_IGNORE:
      default: return ERROR_FAIL_ON_INT24;
    }
  }
  return ERROR_FAIL_ON_INT24;
}

}  // namespace machine::dos
