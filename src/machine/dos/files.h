#pragma once
// File handles: a process's table of 20, the first five the standard devices (CON in,
// out and error, AUX, PRN), the rest host files opened for reading. DOS never writes
// to a host file: the selector only reads, and the machine keeps its folders as they
// are.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include "machine/dos/beneath.h"

namespace machine::dos {

constexpr size_t HANDLE_COUNT = 20;
constexpr size_t STANDARD_HANDLES = 5;

// A host file opened read-only. Small reads come from a stretch of the file read
// ahead, so that a program reading a block at a time makes one host read per stretch;
// a read that goes past the stretch reads the file again from where it starts.
class HostFile {
 public:
  static constexpr size_t READ_AHEAD_BYTES = 32 * 1024;

  explicit HostFile(Fd fd) : fd_(std::move(fd)) {}

  uint32_t size_bytes() const;
  // Up to `count` bytes from `position`; fewer at the end; none past it or on an error.
  size_t read_at(uint32_t position, uint8_t* to, size_t count);

 private:
  size_t read_from_host(uint64_t position, uint8_t* to, size_t count) const;

  Fd fd_;
  std::unique_ptr<uint8_t[]> ahead_;
  uint64_t ahead_at_ = 0;
  size_t ahead_bytes_ = 0;
};

struct Handle {
  std::unique_ptr<HostFile> file;  // none: a character device (reads give nothing)
  uint32_t position = 0;
};

using HandleTable = std::array<std::optional<Handle>, HANDLE_COUNT>;

// A fresh table: the standard devices open, the rest free.
HandleTable standard_handles();

}  // namespace machine::dos
