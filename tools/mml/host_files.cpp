/*
 * Moves whole files in binary mode, so no line-end translation changes the bytes, and reports
 * failure through the return value.
 */
#include "mml/host_files.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace mml {

std::optional<std::string> read_host_file(const std::string& path) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  std::ostringstream text;
  text << file.rdbuf();
  // Only a read error counts: an empty file gives an empty string, not a failure.
  if (file.bad()) return std::nullopt;
  return std::move(text).str();
}

bool write_host_file(const std::string& path, std::span<const uint8_t> bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return bool(file);
}

}  // namespace mml
