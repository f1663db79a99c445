#pragma once
// A DOS process: its environment block and its program (the PSP, a code and a data
// segment) in the arena, its DTA and its file handles.
//
// PSP, 256 bytes:
//   00h  INT 20h                      2Ch  environment segment
//   02h  first paragraph after it     50h  INT 21h, RETF
//   0Ah  INT 22h vector (terminate)   5Ch  first FCB (blank)
//   0Eh  INT 23h vector (Ctrl-C)      6Ch  second FCB (blank)
//   12h  INT 24h vector (crit. error) 80h  command tail: length, text, CR; the
//   16h  parent's PSP                      default DTA
// DOS puts the three vectors back from 0Ah-15h when the process ends.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "machine/core/cpu.h"
#include "machine/core/memory.h"
#include "machine/dos/files.h"
#include "runtime/platform.h"

namespace machine::dos {

// The program's memory: the PSP, then its code segment (install_handler's addresses)
// and its data segment, whose start is the transfer area of the DOS wrappers. Both are
// a whole 64 KiB, as the program's static data may use all of them.
constexpr uint16_t PSP_PARAGRAPHS = 0x10;
constexpr uint16_t SEGMENT_PARAGRAPHS = 0x1000;
constexpr uint16_t PROGRAM_PARAGRAPHS = PSP_PARAGRAPHS + 2 * SEGMENT_PARAGRAPHS;
constexpr uint16_t TRANSFER_OFFSET = 0x0000;
constexpr uint16_t TRANSFER_BYTES = 0x1000;

constexpr uint16_t PSP_MEMORY_END = 0x02;
constexpr uint16_t PSP_TERMINATE_VECTOR = 0x0A;
constexpr uint16_t PSP_PARENT = 0x16;
constexpr uint16_t PSP_ENVIRONMENT = 0x2C;
constexpr uint16_t PSP_COMMAND_TAIL = 0x80;
constexpr size_t MAX_TAIL_BYTES = 126;
constexpr size_t MAX_ENVIRONMENT_BYTES = 0x8000;

// The vectors a PSP keeps: INT 22h, 23h and 24h.
constexpr uint8_t FIRST_KEPT_VECTOR = 0x22;
constexpr uint8_t KEPT_VECTORS = 3;

struct Process {
  uint16_t psp = 0;
  uint16_t environment = 0;
  runtime::ProgramSegments segments;
  FarPtr dta;
  HandleTable handles = standard_handles();
  bool interrupts_enabled = true;  // the flag when it started; given back at its end
};

// NAME=VALUE strings in Shift-JIS (the configuration's are UTF-8), each ended by NUL,
// and an empty string at the end; COMSPEC and PATH are added when the list does not
// set them. Throws ConfigError for a name or a value DOS cannot hold.
std::string environment_block(const std::vector<std::pair<std::string, std::string>>& env);
// The environment block at `segment`; none when it does not end within 32 KiB.
std::optional<std::string> read_environment(Memory& memory, uint16_t segment);

// Lays out the PSP of `process`, whose program ends at `memory_end`; the kept vectors
// are the ones in force now.
void write_psp(Memory& memory, const Cpu& cpu, const Process& process, uint16_t parent, uint16_t memory_end,
               std::string_view tail);
// Puts the kept vectors of the PSP back into the vector table.
void restore_kept_vectors(Memory& memory, Cpu& cpu, uint16_t psp);

}  // namespace machine::dos
