// Drives and current directories: 0Eh, 19h, 3Bh, 47h, and the path argument of the
// calls that take one.
#include "machine/dos/dos.h"
#include "machine/dos/guest_memory.h"
#include "runtime/dos.h"

namespace machine::dos {

using runtime::dos::ERROR_INVALID_DRIVE;
using runtime::dos::ERROR_PATH_NOT_FOUND;

std::optional<DosPath> Dos::path_argument(Regs& r, FarPtr at, bool wildcards, uint16_t invalid_drive_error) {
  std::optional<std::string> text = read_asciz(machine_.memory(), at, MAX_PATH_BYTES);
  if (!text) {
    fail(r, ERROR_PATH_NOT_FOUND);
    return std::nullopt;
  }
  ParsedPath parsed = drives_.parse(*text, wildcards);
  if (parsed.error) {
    fail(r, parsed.error == ERROR_INVALID_DRIVE ? invalid_drive_error : parsed.error);
    return std::nullopt;
  }
  if (!drives_.ready(parsed.path.drive)) {
    fail(r, drive_not_ready(parsed.path.drive));
    return std::nullopt;
  }
  return parsed.path;
}

// A drive that does not exist leaves the current one as it was.
void Dos::select_drive(Regs& r) {
  if (drives_.mapped(r.dl())) drives_.select(r.dl());
  r.set_al(DRIVE_COUNT);
}

void Dos::current_drive(Regs& r) { r.set_al(drives_.current()); }

void Dos::change_directory(Regs& r) {
  std::optional<DosPath> path = path_argument(r, r.ds_dx(), false, ERROR_INVALID_DRIVE);
  if (!path) return;
  if (path->text().size() + 1 > MAX_CURRENT_PATH_BYTES || !drives_.folder(path->drive, path->parts))
    return fail(r, ERROR_PATH_NOT_FOUND);
  drives_.set_current_directory(path->drive, path->parts);
}

// DOS reads a directory with the interrupts enabled, as it waits for a disk: the
// sound driver's timer goes on while a big folder is read. At power-on, where the
// drives look up the start path, no program has called and no time passes.
void Dos::read_directory(size_t entries) {
  if (!machine_.program_running()) return;
  Cpu& cpu = machine_.cpu();
  bool was_enabled = cpu.interrupt_flag();
  cpu.set_interrupt_flag(true);
  machine_.clock().advance(entries * DIRECTORY_ENTRY_NS);
  cpu.deliver_pending_interrupts();
  cpu.set_interrupt_flag(was_enabled);
}

// The path without drive and leading "\"; the root is "". It needs no disk.
void Dos::get_directory(Regs& r) {
  uint8_t drive = r.dl() == 0 ? drives_.current() : uint8_t(r.dl() - 1);
  if (!drives_.mapped(drive)) return fail(r, ERROR_INVALID_DRIVE);
  std::string text = DosPath{drive, drives_.current_directory(drive)}.text().substr(3);
  write_bytes(machine_.memory(), r.ds_si(), text + '\0');
  r.ax = 0x0100;
}

}  // namespace machine::dos
