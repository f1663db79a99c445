#pragma once
// The two small files of the library written from text sources.
//
// A KDD source: "#song NAME" on its first line, then the text that the outside player
// shows. The KDD is that text in Shift-JIS with CR LF line ends, the byte 1Ah, then
// the song's base name and a NUL.
//
// The device-table source (MDXS.MDV): one record a line, "NAME d d d d d d d d" with
// the device of each part A-H, or "*" for a default record. Each becomes 16 bytes: the
// name padded with spaces to 8 ("* " for a default), then the eight device numbers.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace demo {

// Both throw mml::MmlError with the line and column of a fault.
std::vector<uint8_t> kdd_bytes(std::string_view source, const std::string& file_name, std::string& song);
std::vector<uint8_t> mdv_bytes(std::string_view source, const std::string& file_name,
                               std::vector<std::string>& songs);

// A DOS base name as the library writes it: 1-8 of A-Z, 0-9, _ and -.
bool is_base_name(std::string_view name);

}  // namespace demo
