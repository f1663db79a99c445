/*
 * Finds a key's scan code by searching a constant table from the front for the exact name, so a
 * lower-case name finds nothing.
 */
#include "host/key_names.h"

#include <array>
#include <utility>

namespace host {
namespace {

// The codes have gaps (0 is 0x0A, YEN is 0x0D), so each is written out instead of being counted
// from its place. The size must match the rows: one too many does not compile, and one too few
// leaves a nameless pair with code 0.
constexpr std::array<std::pair<std::string_view, uint8_t>, 74> KEYS{{
    {"ESC", 0x00},      {"1", 0x01},     {"2", 0x02},     {"3", 0x03},      {"4", 0x04},     {"5", 0x05},
    {"6", 0x06},        {"7", 0x07},     {"8", 0x08},     {"9", 0x09},      {"0", 0x0A},     {"YEN", 0x0D},
    {"BS", 0x0E},       {"TAB", 0x0F},   {"Q", 0x10},     {"W", 0x11},      {"E", 0x12},     {"R", 0x13},
    {"T", 0x14},        {"Y", 0x15},     {"U", 0x16},     {"I", 0x17},      {"O", 0x18},     {"P", 0x19},
    {"RETURN", 0x1C},   {"A", 0x1D},     {"S", 0x1E},     {"D", 0x1F},      {"F", 0x20},     {"G", 0x21},
    {"H", 0x22},        {"J", 0x23},     {"K", 0x24},     {"L", 0x25},      {"Z", 0x29},     {"X", 0x2A},
    {"C", 0x2B},        {"V", 0x2C},     {"B", 0x2D},     {"N", 0x2E},      {"M", 0x2F},     {"SPACE", 0x34},
    {"ROLLUP", 0x36},   {"ROLLDOWN", 0x37}, {"INS", 0x38}, {"DEL", 0x39},    {"UP", 0x3A},    {"LEFT", 0x3B},
    {"RIGHT", 0x3C},    {"DOWN", 0x3D},  {"HOME", 0x3E},  {"HELP", 0x3F},   {"KP7", 0x42},   {"KP8", 0x43},
    {"KP9", 0x44},      {"KP4", 0x46},   {"KP5", 0x47},   {"KP6", 0x48},    {"KP1", 0x4A},   {"KP2", 0x4B},
    {"KP3", 0x4C},      {"KP0", 0x4E},   {"STOP", 0x60},  {"COPY", 0x61},   {"F1", 0x62},    {"F2", 0x63},
    {"F3", 0x64},       {"F4", 0x65},    {"F5", 0x66},    {"F6", 0x67},     {"F7", 0x68},    {"F8", 0x69},
    {"F9", 0x6A},       {"F10", 0x6B},
}};

}  // namespace

// ESC has the code 0, so a caller has to test whether there is a value, not whether the code is
// nonzero.
std::optional<uint8_t> key_scan_code(std::string_view name) {
  for (const auto& [key, scan] : KEYS) {
    if (key == name) return scan;
  }
  return std::nullopt;
}

}  // namespace host
