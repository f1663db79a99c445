/*
 * Builds the environment block, reads one back from guest memory, and fills the PSP that a program
 * finds in front of its code. write_psp copies three interrupt vectors from the CPU into the PSP,
 * and restore_kept_vectors later copies them from there to the CPU, so both must compute the same
 * offsets. Nothing here allocates guest memory: the segments come from the caller and must already
 * belong to the process.
 */
#include "machine/dos/process.h"

#include <algorithm>
#include <cctype>

#include "machine/dos/guest_memory.h"
#include "machine/dos/names.h"
#include "machine/machine.h"

namespace machine::dos {
namespace {

// The four-iterator std::equal also compares the lengths, so "PATH" does not match "PATHS". The
// casts keep bytes above 7Fh from reaching toupper as negative values, for which it is undefined.
bool same_name(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return std::toupper(uint8_t(x)) == std::toupper(uint8_t(y)); });
}

}  // namespace

std::string environment_block(const std::vector<std::pair<std::string, std::string>>& env) {
  std::vector<std::pair<std::string, std::string>> strings;
  for (const auto& [name, value] : env) {
    std::string what = "env " + name + "=" + value;
    strings.emplace_back(config_text(name, what), config_text(value, what));
  }
  // The defaults come after the configured strings and give way to them whatever their case: a
  // configured "Path" keeps "PATH" from being added.
  for (auto [name, value] : {std::pair{"COMSPEC", "A:\\COMMAND.COM"}, std::pair{"PATH", "A:\\"}}) {
    // The structured binding is captured by copy: clang before 16 cannot capture one by reference.
    bool set =
        std::any_of(strings.begin(), strings.end(), [name = name](const auto& s) { return same_name(s.first, name); });
    if (!set) strings.emplace_back(name, value);
  }
  std::string block;
  for (const auto& [name, value] : strings) {
    // A "=" in the name would move the point where a reader splits the string, and a NUL would end
    // it early. A value may hold "=".
    if (name.empty() || name.find('=') != std::string::npos || name.find('\0') != std::string::npos ||
        value.find('\0') != std::string::npos)
      throw ConfigError("env " + name + "=" + value + ": not a DOS environment variable NAME=VALUE");
    block += name + "=" + value + '\0';
  }
  block += '\0';
  // The size counts the closing NUL, so a block that passes here also fits the limit of
  // read_environment.
  if (block.size() > MAX_ENVIRONMENT_BYTES) throw ConfigError("env: the environment is larger than DOS's 32 KiB");
  return block;
}

std::optional<std::string> read_environment(Memory& memory, uint16_t segment) {
  std::string block;
  // Starting as true makes a block whose first byte is NUL end there.
  bool string_start = true;
  for (size_t i = 0; i < MAX_ENVIRONMENT_BYTES; ++i) {
    char c = char(memory.read8(uint32_t{segment} * 16 + uint32_t(i)));
    block += c;
    // In "A=1", NUL, NUL the first NUL ends the string and the second, found at a string's start,
    // ends the block. The text returned includes both.
    if (c == 0 && string_start) return block;
    string_start = c == 0;
  }
  return std::nullopt;
}

void write_psp(Memory& memory, const Cpu& cpu, const Process& process, uint16_t parent, uint16_t memory_end,
               std::string_view tail) {
  const uint16_t psp = process.psp;
  // Clearing comes first: whatever is not written below must read as zero, not as what the memory
  // held before.
  for (uint16_t i = 0; i < 0x100; ++i) memory.write8(FarPtr{psp, i}.linear(), 0);
  write_bytes(memory, {psp, 0x00}, "\xCD\x20");
  write16(memory, {psp, PSP_MEMORY_END}, memory_end);
  for (uint8_t v = 0; v < KEPT_VECTORS; ++v) {
    FarPtr vector = cpu.vector(uint8_t(FIRST_KEPT_VECTOR + v));
    // For v = 1, INT 23h, the offset goes to 0Ah + 4 = 0Eh and the segment to 10h.
    write16(memory, {psp, uint16_t(PSP_TERMINATE_VECTOR + 4 * v)}, vector.off);
    write16(memory, {psp, uint16_t(PSP_TERMINATE_VECTOR + 4 * v + 2)}, vector.seg);
  }
  write16(memory, {psp, PSP_PARENT}, parent);
  write16(memory, {psp, PSP_ENVIRONMENT}, process.environment);
  write_bytes(memory, {psp, 0x50}, "\xCD\x21\xCB");
  // The blanks start one byte into each FCB, past the drive byte, which stays 0.
  write_bytes(memory, {psp, 0x5D}, std::string(11, ' '));
  write_bytes(memory, {psp, 0x6D}, std::string(11, ' '));
  // At the full 126 bytes the text fills 81h-FEh and the CR lands on FFh, the last byte of the
  // PSP. The length byte does not count the CR.
  std::string_view text = tail.substr(0, MAX_TAIL_BYTES);
  memory.write8(FarPtr{psp, PSP_COMMAND_TAIL}.linear(), uint8_t(text.size()));
  write_bytes(memory, {psp, PSP_COMMAND_TAIL + 1}, text);
  memory.write8(FarPtr{psp, uint16_t(PSP_COMMAND_TAIL + 1 + text.size())}.linear(), 0x0D);
}

// Reads the PSP in guest memory, so it must run before that memory is reused.
void restore_kept_vectors(Memory& memory, Cpu& cpu, uint16_t psp) {
  for (uint8_t v = 0; v < KEPT_VECTORS; ++v) {
    uint16_t off = read16(memory, {psp, uint16_t(PSP_TERMINATE_VECTOR + 4 * v)});
    uint16_t seg = read16(memory, {psp, uint16_t(PSP_TERMINATE_VECTOR + 4 * v + 2)});
    cpu.set_vector(uint8_t(FIRST_KEPT_VECTOR + v), {seg, off});
  }
}

}  // namespace machine::dos
