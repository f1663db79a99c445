// The command line's sizes against arbitrary text: the values of --mxdrv-buffer,
// --mem-kib and --zindo-capacity, then more arguments, through the real option parser
// (an export's passes and fade must lie in their ranges too);
// a machine built from the sizes it takes. The input is NUL-separated arguments, the
// first three the three values. What the parser takes must lie in its range and read
// back as the digits given; the machine takes it or refuses it with ConfigError, and
// then a song as large as MXDRV's buffer (up to twice the memory) loads without a
// byte landing outside it, function 12h tells the buffer's paragraphs and the largest
// free block of DOS ends below A000h.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "host/options.h"
#include "machine/machine.h"
#include "machine/mxdrv/mxdrv.h"
#include "runtime/cpu.h"
#include "runtime/dos.h"

namespace {

constexpr size_t ARGS_MAX = 16;
constexpr size_t ARG_BYTES_MAX = 64;
constexpr size_t SONG_BYTES_MAX = 2 * 1024 * 1024;
constexpr uint16_t CONVENTIONAL_END_PARAGRAPH = 0xA000;

std::vector<std::string> split(const uint8_t* data, size_t size) {
  std::vector<std::string> fields(1);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      if (fields.size() == ARGS_MAX) break;
      fields.emplace_back();
    } else if (fields.back().size() < ARG_BYTES_MAX) {
      fields.back().push_back(char(data[i]));
    }
  }
  return fields;
}

// What the value reads as when it is taken: the digits without their leading zeros.
std::string digits_of(const std::string& text) {
  size_t first = text.find_first_not_of('0');
  return first == std::string::npos ? "0" : text.substr(first);
}

void check_range(uint32_t value, uint32_t least, uint32_t most) {
  if (value < least || value > most) std::abort();
}

// An empty title, no bank, nine tracks that end at once, then zeros up to `size`.
std::vector<uint8_t> song_of(size_t size) {
  std::vector<uint8_t> song = {0x1A, 0x00, 0x00, 22};
  for (int track = 0; track < 9; ++track) song.insert(song.end(), {0x00, 20});
  song.insert(song.end(), {0xF1, 0x00});
  if (song.size() < size) song.resize(size, 0);
  return song;
}

void check_machine(const machine::MachineConfig& sizes) {
  machine::MachineConfig config;
  config.mxdrv_buffer_bytes = sizes.mxdrv_buffer_bytes;
  config.mem_kib = sizes.mem_kib;
  config.zindo_capacity_bytes = sizes.zindo_capacity_bytes;
  std::optional<machine::Machine> m;
  try {
    m.emplace(config);
  } catch (const machine::ConfigError&) {
    return;
  }
  uint32_t buffer_bytes = config.mxdrv_buffer_bytes;
  std::vector<uint8_t> song = song_of(std::min<size_t>(buffer_bytes, SONG_BYTES_MAX));
  if (m->mxdrv()->load(song) != (song.size() <= buffer_bytes)) std::abort();
  m->run_program(
      [&] {
        runtime::Regs regs;
        regs.set_ah(0x12);
        runtime::int86(machine::mxdrv::INT_MXDRV, regs);
        if (regs.bx != std::min<uint32_t>((buffer_bytes + 15) / 16, 0xFFFF)) std::abort();
        uint16_t segment = 0, largest = 0;
        runtime::dos::alloc(0xFFFF, segment, largest);
        if (largest > 0) {
          if (runtime::dos::alloc(largest, segment, largest) != 0) std::abort();
          if (uint32_t{segment} + largest > CONVENTIONAL_END_PARAGRAPH) std::abort();
          runtime::poke8(uint16_t(segment + largest - 1), 15, 0xAA);
        }
        return 0;
      },
      "");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> fields = split(data, size);
  fields.resize(std::max<size_t>(fields.size(), 3));
  std::vector<std::string> args = {"--headless",   "--mxdrv-buffer",    fields[0], "--mem-kib",
                                   fields[1],      "--zindo-capacity", fields[2]};
  args.insert(args.end(), fields.begin() + 3, fields.end());
  host::ParseResult parsed = host::parse_options(args);
  const auto* options = std::get_if<host::HostOptions>(&parsed);
  if (!options) return 0;
  const machine::MachineConfig& config = options->machine;
  check_range(config.mxdrv_buffer_bytes, 1, machine::MXDRV_BUFFER_BYTES_MAX);
  check_range(config.mem_kib, 0, machine::MEM_KIB_MAX);
  check_range(config.zindo_capacity_bytes, 0, machine::ZINDO_CAPACITY_BYTES_MAX);
  if (options->export_song) {
    check_range(options->loops, 1, host::EXPORT_LOOPS_MAX);
    check_range(options->fade_s, 0, host::EXPORT_FADE_S_MAX);
    if (!options->song || options->output_path.empty()) std::abort();
  }
  if (fields.size() == 3 && (std::to_string(config.mxdrv_buffer_bytes) != digits_of(fields[0]) ||
                             std::to_string(config.mem_kib) != digits_of(fields[1]) ||
                             std::to_string(config.zindo_capacity_bytes) != digits_of(fields[2]))) {
    std::abort();
  }
  check_machine(config);
  return 0;
}
