#pragma once
// SHA-1 (FIPS 180-4) of a byte string, as lower-case hex: the machine names the songs
// and samples it was given by their digest in the state dump.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace machine {

std::string sha1_hex(std::span<const uint8_t> data);

}  // namespace machine
