#pragma once
// The key script's names for the PC-9801's keys, and their scan codes.

#include <cstdint>
#include <optional>
#include <string_view>

namespace host {

constexpr uint8_t SCAN_SHIFT = 0x70;
constexpr uint8_t SCAN_CTRL = 0x74;
constexpr uint8_t SCAN_GRPH = 0x73;

// The scan code of a key by its upper-case name (ESC, A, KP5, F10 ...); none for a name
// the script does not know. The modifiers and locks are not keys of their own here.
std::optional<uint8_t> key_scan_code(std::string_view name);

}  // namespace host
