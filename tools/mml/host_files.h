#pragma once
// Whole files of the host, for the command-line tools.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace mml {

std::optional<std::string> read_host_file(const std::string& path);
bool write_host_file(const std::string& path, std::span<const uint8_t> bytes);

}  // namespace mml
