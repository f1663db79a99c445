#pragma once
// Everything that shapes a machine at power-on: the drives, DOS's memory and
// environment, and which resident drivers are loaded.

#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace machine {

// Host-side input the machine cannot use (a folder that does not exist, a song file
// that cannot be read): the front ends print the message and exit non-zero.
struct ConfigError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The whole of conventional memory: no block, buffer or free memory is larger.
constexpr uint32_t MEM_KIB_MAX = 640;
constexpr uint32_t MXDRV_BUFFER_BYTES_MAX = MEM_KIB_MAX * 1024;
// The PC-9801's 24-bit address space: no sample memory on it is larger.
constexpr uint32_t ZINDO_CAPACITY_BYTES_MAX = 16 * 1024 * 1024;

struct MachineConfig {
  // Drive letter -> host folder; an empty folder is a drive with no disk (not ready).
  std::map<char, std::string> drives;
  // Current drive and directory at start, "X:\PATH"; empty: the first drive's root.
  std::string start;
  // DOS environment, in order; COMSPEC and PATH get defaults when missing.
  std::vector<std::pair<std::string, std::string>> env;
  // DOS path "X:\PATH" -> attribute letters of R, H, S, A.
  std::vector<std::pair<std::string, std::string>> attribs;
  // Conventional memory free for the program's own blocks, at most MEM_KIB_MAX.
  uint32_t mem_kib = 512;
  // Time of day at power-on in 1/100 s since midnight; none: the host's local time.
  std::optional<uint32_t> start_time_cs;

  std::optional<unsigned> mxdrv_version = 206;  // none: no MXDRV, the vector stays empty
  uint32_t mxdrv_buffer_bytes = 65536;  // 1 to MXDRV_BUFFER_BYTES_MAX, as far as memory allows
  std::string mxdrv_preload;  // host path of a song playing since power-on

  std::optional<unsigned> zindo_version = 100;  // none: no ZINDO
  uint32_t zindo_capacity_bytes = 4 * 1024 * 1024;  // at most ZINDO_CAPACITY_BYTES_MAX
  std::string zindo_held;  // bank name left by an earlier run

  std::string font_dir = "/usr/share/fonts/X11/misc";
};

}  // namespace machine
