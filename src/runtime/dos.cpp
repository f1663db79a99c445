/*
 * Turns C-style calls into INT 21h requests: the wrappers load a register set, raise the interrupt
 * and read the results from the same registers. Those that report an error go through call(),
 * which also keeps a per-thread chain of the calls under way, so that a critical-error handler can
 * abandon the one it interrupted. Strings from the host side are first copied to a single transfer
 * area, so each such call overwrites what an earlier one left there. The command tail and the
 * environment are read straight from emulated memory.
 */
#include "runtime/dos.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "runtime/cpu.h"

namespace runtime::dos {
namespace {

constexpr uint16_t PSP_ENVIRONMENT = 0x2C;
constexpr uint16_t PSP_COMMAND_TAIL = 0x80;

FarPtr transfer_area() {
  ProgramSegments s = program_segments();
  return {s.data, s.transfer};
}

// Places `text` with its NUL at `at` and returns where the next free byte is.
FarPtr put_string(FarPtr at, const char* text) {
  size_t length = std::strlen(text);
  // A string with its NUL gets at most half the area: with 512 bytes, 255 characters and the NUL.
  // A longer one is cut without an error. The other half leaves exec() room for its tail and
  // parameter block.
  size_t limit = program_segments().transfer_size / 2 - 1;
  if (length > limit) length = limit;
  copy_in(at, text, length);
  poke8(at + uint16_t(length), 0);
  return at + uint16_t(length + 1);
}

// The wrapper calls under way, innermost first, each with the process it was made in:
// where a critical-error handler's critical_return() goes back to.
struct CallFrame {
  // Compared with the PSP current at the time of a critical error, to tell whether the error
  // belongs to the process that made this call.
  uint16_t psp;
  CallFrame* outer;
};
// Points at a frame on the stack of call(), so it must be reset before that function is left.
thread_local CallFrame* innermost_call = nullptr;

struct CriticalReturn {
  uint16_t error;
};

// Returns 0 for success and a non-zero code for every failure. The registers stay with the caller,
// who reads further results from them.
uint16_t call(Regs& regs) {
  CallFrame frame{program_segments().psp, innermost_call};
  innermost_call = &frame;
  // A destructor does the unlinking so that it also happens when an exception other than
  // CriticalReturn passes through, as when the host unwinds the program.
  struct Leave {
    CallFrame& frame;
    ~Leave() { innermost_call = frame.outer; }
  } leave{frame};
  try {
    int86(0x21, regs);
  } catch (const CriticalReturn& returned) {
    // Makes the abandoned call look like one that DOS itself failed, so both kinds take the same
    // path below.
    regs.ax = returned.error;
    regs.set_carry(true);
  }
  if (!regs.carry()) return 0;
  // Carry with AX = 0 would read as success, so it is reported as 53h.
  return regs.ax ? regs.ax : ERROR_FAIL_ON_INT24;
}

// DS starts as the program's data segment, so wrappers that use the transfer area need to set only
// the offset. Those given a far address replace DS as well.
Regs with_ah(uint8_t function) {
  Regs regs;
  regs.set_ah(function);
  regs.ds = program_segments().data;
  return regs;
}

}  // namespace

void print_string(FarPtr text) {
  Regs regs = with_ah(0x09);
  regs.ds = text.seg;
  regs.dx = text.off;
  int86(0x21, regs);
}

void print_string(const char* text) {
  FarPtr area = transfer_area();
  // One byte is held back for the "$" that may have to be added.
  size_t limit = program_segments().transfer_size - 1;
  size_t length = std::min(std::strlen(text), limit);
  copy_in(area, text, length);
  // The length test comes first because an empty string has no last character. A string cut at the
  // limit gets its "$" here too.
  if (length == 0 || text[length - 1] != '$') poke8(area + uint16_t(length), '$');
  print_string(area);
}

uint8_t select_drive(uint8_t drive) {
  Regs regs = with_ah(0x0E);
  regs.set_dl(drive);
  int86(0x21, regs);
  return regs.al();
}

uint8_t current_drive() {
  Regs regs = with_ah(0x19);
  int86(0x21, regs);
  return regs.al();
}

void set_dta(FarPtr dta) {
  Regs regs = with_ah(0x1A);
  regs.ds = dta.seg;
  regs.dx = dta.off;
  int86(0x21, regs);
}

FarPtr get_dta() {
  Regs regs = with_ah(0x2F);
  int86(0x21, regs);
  return regs.es_bx();
}

void set_vector(uint8_t vector, FarPtr handler) {
  Regs regs = with_ah(0x25);
  regs.set_al(vector);
  regs.ds = handler.seg;
  regs.dx = handler.off;
  int86(0x21, regs);
}

FarPtr get_vector(uint8_t vector) {
  Regs regs = with_ah(0x35);
  regs.set_al(vector);
  int86(0x21, regs);
  return regs.es_bx();
}

TimeOfDay get_time() {
  Regs regs = with_ah(0x2C);
  int86(0x21, regs);
  return {regs.ch(), regs.cl(), regs.dh(), regs.dl()};
}

uint8_t switch_char() {
  Regs regs = with_ah(0x37);
  regs.set_al(0);
  int86(0x21, regs);
  // A non-zero AL means the call gave no switch character, so "/" is assumed.
  return regs.al() == 0 ? regs.dl() : '/';
}

void set_critical_error_handler(CriticalErrorHandler handler) {
  FarPtr at = install_handler([handler = std::move(handler)](Regs& regs) {
    CriticalAnswer answer = handler(regs.ax, regs.di);
    // The throw needs a call() frame to catch it, made in the process that is current now. With no
    // frame, or one of another process such as the parent of a program run by exec(), DOS gets
    // CRITICAL_FAIL instead.
    if (answer.return_to_program && innermost_call && innermost_call->psp == program_segments().psp)
      throw CriticalReturn{answer.error};
    regs.set_al(answer.return_to_program ? CRITICAL_FAIL : answer.action);
  });
  set_vector(0x24, at);
}

uint16_t chdir(const char* path) {
  Regs regs = with_ah(0x3B);
  regs.dx = transfer_area().off;
  put_string(transfer_area(), path);
  return call(regs);
}

uint16_t open(const char* path, uint8_t mode, uint16_t& handle) {
  Regs regs = with_ah(0x3D);
  regs.set_al(mode);
  regs.dx = transfer_area().off;
  put_string(transfer_area(), path);
  uint16_t error = call(regs);
  if (!error) handle = regs.ax;
  return error;
}

uint16_t close(uint16_t handle) {
  Regs regs = with_ah(0x3E);
  regs.bx = handle;
  return call(regs);
}

uint16_t read(uint16_t handle, FarPtr buffer, uint16_t count, uint16_t& read_bytes) {
  Regs regs = with_ah(0x3F);
  regs.bx = handle;
  regs.cx = count;
  regs.ds = buffer.seg;
  regs.dx = buffer.off;
  uint16_t error = call(regs);
  // On an error AX holds the error code, which must not pass for a byte count.
  read_bytes = error ? 0 : regs.ax;
  return error;
}

uint16_t seek(uint16_t handle, uint8_t origin, int32_t offset, uint32_t& position) {
  Regs regs = with_ah(0x42);
  regs.set_al(origin);
  regs.bx = handle;
  // The signed offset travels as two words, high in CX and low in DX: -2 becomes FFFFh and FFFEh.
  regs.cx = uint16_t(uint32_t(offset) >> 16);
  regs.dx = uint16_t(offset);
  uint16_t error = call(regs);
  if (!error) position = (uint32_t{regs.dx} << 16) | regs.ax;
  return error;
}

uint16_t getcwd(uint8_t drive, char path[64]) {
  Regs regs = with_ah(0x47);
  regs.set_dl(drive);
  regs.si = transfer_area().off;
  uint16_t error = call(regs);
  if (error) {
    path[0] = 0;
    return error;
  }
  copy_out(path, transfer_area(), 64);
  path[63] = 0;
  return 0;
}

uint16_t alloc(uint16_t paragraphs, uint16_t& segment, uint16_t& largest) {
  Regs regs = with_ah(0x48);
  regs.bx = paragraphs;
  uint16_t error = call(regs);
  if (error) {
    // On failure BX holds the largest block available, and `segment` keeps its old value; on
    // success `largest` keeps its own.
    largest = regs.bx;
  } else {
    segment = regs.ax;
  }
  return error;
}

uint16_t free(uint16_t segment) {
  Regs regs = with_ah(0x49);
  regs.es = segment;
  return call(regs);
}

uint16_t resize(uint16_t segment, uint16_t paragraphs, uint16_t& largest) {
  Regs regs = with_ah(0x4A);
  regs.es = segment;
  regs.bx = paragraphs;
  uint16_t error = call(regs);
  if (error) largest = regs.bx;
  return error;
}

uint16_t exec(const char* program, const char* tail) {
  // Transfer area: the program's name, then the command tail (length byte, text, CR),
  // then the parameter block: environment segment, tail pointer, two FCB pointers.
  FarPtr name_at = transfer_area();
  FarPtr tail_at = put_string(name_at, program);
  // With the length byte and the CR, 126 characters fill the 128 bytes that a PSP has for the
  // tail.
  size_t length = std::min<size_t>(std::strlen(tail), 126);
  poke8(tail_at, uint8_t(length));
  copy_in(tail_at + 1, tail, length);
  poke8(tail_at + uint16_t(1 + length), 0x0D);
  // Skips the length byte, the text and the CR: for the tail "/C" the block starts 4 bytes after
  // tail_at.
  FarPtr block = tail_at + uint16_t(2 + length);
  // Environment segment 0 hands the child a copy of the caller's environment.
  poke16(block, 0);
  poke16(block + 2, tail_at.off);
  poke16(block + 4, tail_at.seg);
  for (uint16_t i = 6; i < 14; i += 2) poke16(block + i, 0xFFFF);

  Regs regs = with_ah(0x4B);
  regs.set_al(0);
  regs.dx = name_at.off;
  regs.es = block.seg;
  regs.bx = block.off;
  return call(regs);
}

void exit(uint8_t code) {
  Regs regs = with_ah(0x4C);
  regs.set_al(code);
  int86(0x21, regs);
  // Keeps the [[noreturn]] promise should the interrupt come back.
  std::abort();
}

uint16_t find_first(const char* pattern, uint16_t attrib) {
  Regs regs = with_ah(0x4E);
  regs.cx = attrib;
  regs.dx = transfer_area().off;
  put_string(transfer_area(), pattern);
  return call(regs);
}

uint16_t find_next() {
  Regs regs = with_ah(0x4F);
  return call(regs);
}

FindResult read_find_result(FarPtr dta) {
  FindResult result;
  result.attrib = peek8(dta + 0x15);
  result.time = peek16(dta + 0x16);
  result.date = peek16(dta + 0x18);
  // The size is stored low word first: 86A0h then 0001h gives 100000.
  result.size = peek16(dta + 0x1A) | (uint32_t{peek16(dta + 0x1C)} << 16);
  copy_out(result.name, dta + 0x1E, 13);
  result.name[12] = 0;
  return result;
}

std::string command_tail() {
  uint16_t psp = program_segments().psp;
  // The text runs from 81h to the PSP's end at FFh, which is 127 bytes at most.
  uint8_t length = std::min<uint8_t>(peek8(psp, PSP_COMMAND_TAIL), 127);
  std::string tail(length, '\0');
  copy_out(tail.data(), {psp, PSP_COMMAND_TAIL + 1}, length);
  return tail;
}

bool get_env(const char* name, char* value, size_t size) {
  uint16_t env = peek16(program_segments().psp, PSP_ENVIRONMENT);
  size_t name_length = std::strlen(name);
  uint16_t off = 0;
  // NAME=VALUE strings, each NUL-ended, the block ended by an empty string.
  while (off < 0x8000 && peek8(env, off) != 0) {
    uint16_t start = off;
    bool match = true;
    for (size_t i = 0; i < name_length; ++i) {
      if (peek8(env, uint16_t(start + i)) != uint8_t(name[i])) {
        match = false;
        break;
      }
    }
    // The "=" test rejects longer names that merely begin alike: looking for PATH must not stop at
    // PATHX=.
    if (match && peek8(env, uint16_t(start + name_length)) == '=') {
      uint16_t at = uint16_t(start + name_length + 1);
      size_t n = 0;
      // Stops one short of `size` to leave room for the NUL. With size 0 nothing is written, yet
      // the result is still true.
      for (; size > 0 && n < size - 1; ++n) {
        uint8_t c = peek8(env, uint16_t(at + n));
        if (c == 0) break;
        value[n] = char(c);
      }
      if (size > 0) value[n] = 0;
      return true;
    }
    while (off < 0x8000 && peek8(env, off) != 0) ++off;
    // Steps over the NUL to the next string; a second NUL there ends the search.
    ++off;
  }
  return false;
}

}  // namespace runtime::dos
