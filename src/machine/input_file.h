#pragma once
// Host files the machine reads as they are named to it (a song to preload, a key
// script, DOS's own files): regular files only, opened so that a FIFO never blocks,
// and read no further than their limit, so a device such as /dev/zero is never read
// at all.

#include <cstddef>
#include <filesystem>
#include <string>

namespace machine {

// What opening a host file for reading found: its descriptor, or why there is none.
struct RegularFile {
  int fd = -1;
  std::string why;  // when fd < 0
};

// Opens `path` read-only, with `flags` added to the open, when it is a regular file.
RegularFile open_regular_file(const std::filesystem::path& path, int flags = 0);

// The whole file at `path`, which is `what` ("the key script"), of at most
// `limit_bytes`. Throws ConfigError "WHAT PATH: WHY" when it cannot be used.
std::string read_input_file(const std::string& what, const std::string& path, size_t limit_bytes);

}  // namespace machine
