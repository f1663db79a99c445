// File handles: 3Dh open, 3Eh close, 3Fh read, 42h seek.
#include <cerrno>

#include "machine/dos/dos.h"
#include "runtime/dos.h"

namespace machine::dos {

using namespace runtime::dos;

namespace {

constexpr uint8_t ACCESS_MODE_MASK = 0x07;
constexpr uint8_t ACCESS_READ = 0;
constexpr uint8_t ACCESS_READ_WRITE = 2;

}  // namespace

// Files open for reading only. A program that asks to write gets "access denied":
// the machine never changes a host folder.
void Dos::open_file(Regs& r) {
  uint8_t access = r.al() & ACCESS_MODE_MASK;
  if (access > ACCESS_READ_WRITE) return fail(r, ERROR_INVALID_ACCESS);
  std::optional<DosPath> path = path_argument(r, r.ds_dx(), false, ERROR_PATH_NOT_FOUND);
  if (!path) return;
  if (!drives_.folder(path->drive, path->folder_parts())) return fail(r, ERROR_PATH_NOT_FOUND);
  if (path->parts.empty()) return fail(r, ERROR_ACCESS_DENIED);
  std::optional<DirEntry> entry = drives_.look_up(*path);
  if (!entry) return fail(r, ERROR_FILE_NOT_FOUND);
  if ((entry->facts.attrib & ATTR_DIRECTORY) || access != ACCESS_READ) return fail(r, ERROR_ACCESS_DENIED);
  HandleTable& handles = process().handles;
  auto slot = std::find_if(handles.begin(), handles.end(), [](const auto& h) { return !h.has_value(); });
  if (slot == handles.end()) return fail(r, ERROR_TOO_MANY_OPEN_FILES);
  Fd file = drives_.open_for_reading(path->drive, *entry);
  if (!file) return fail(r, errno == ENOENT ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED);
  *slot = Handle{std::make_unique<HostFile>(std::move(file)), 0};
  r.ax = uint16_t(slot - handles.begin());
}

Handle* Dos::handle_argument(Regs& r) {
  HandleTable& handles = process().handles;
  if (r.bx >= handles.size() || !handles[r.bx]) {
    fail(r, ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return &*handles[r.bx];
}

void Dos::close_file(Regs& r) {
  if (!handle_argument(r)) return;
  process().handles[r.bx].reset();
}

// A device gives nothing to read: there is no console input for programs. The bytes
// pass through a buffer kept from read to read, as files are read a block at a time.
void Dos::read_file(Regs& r) {
  Handle* handle = handle_argument(r);
  if (!handle) return;
  if (!handle->file) {
    r.ax = 0;
    return;
  }
  read_buffer_.resize(r.cx);
  size_t got = handle->file->read_at(handle->position, read_buffer_.data(), r.cx);
  machine_.memory().write_block(r.ds, r.dx, read_buffer_.data(), got);
  handle->position += uint32_t(got);
  r.ax = uint16_t(got);
}

// The position is DOS's unsigned 32 bits: it may stand past the end (reads there give
// nothing); a move before the start wraps as it does in DOS.
void Dos::seek_file(Regs& r) {
  if (r.al() > SEEK_FROM_END) return fail(r, ERROR_INVALID_FUNCTION);
  Handle* handle = handle_argument(r);
  if (!handle) return;
  uint32_t offset = uint32_t{r.cx} << 16 | r.dx;
  uint32_t position = 0;
  if (handle->file) {
    switch (r.al()) {
      case SEEK_FROM_START: position = offset; break;
      case SEEK_FROM_CURRENT: position = handle->position + offset; break;
      default: position = handle->file->size_bytes() + offset; break;
    }
    handle->position = position;
  }
  r.dx = uint16_t(position >> 16);
  r.ax = uint16_t(position);
}

}  // namespace machine::dos
