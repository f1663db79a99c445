// What the BIOS makes of a key: the key word under each shift state, and the names of
// the keys.
#include <algorithm>
#include <array>
#include <cctype>

#include "machine/pc98/keyboard.h"

namespace machine::pc98 {
namespace {

// The main keyboard, scan codes 00h-34h: the character alone and with SHIFT, and
// under the KANA lock (JIS kana layout) alone and with SHIFT. Letters are lower case
// alone; CAPS turns them to upper case (and SHIFT back).
struct MainKey {
  uint8_t normal, shifted, kana, kana_shifted;
};
constexpr std::array<MainKey, 0x35> MAIN_KEYS = {{
    {0x1B, 0x1B, 0x1B, 0x1B},  // 00 ESC
    {'1', '!', 0xC7, 0xC7},    // 01
    {'2', '"', 0xCC, 0xCC},    // 02
    {'3', '#', 0xB1, 0xA7},    // 03
    {'4', '$', 0xB3, 0xA9},    // 04
    {'5', '%', 0xB4, 0xAA},    // 05
    {'6', '&', 0xB5, 0xAB},    // 06
    {'7', '\'', 0xD4, 0xAC},   // 07
    {'8', '(', 0xD5, 0xAD},    // 08
    {'9', ')', 0xD6, 0xAE},    // 09
    {'0', '0', 0xDC, 0xA6},    // 0A
    {'-', '=', 0xCE, 0xCE},    // 0B
    {'^', '`', 0xCD, 0xCD},    // 0C
    {'\\', '|', 0xB0, 0xB0},   // 0D the yen key (5Ch is the yen sign in the PC-98's ANK set)
    {0x08, 0x08, 0x08, 0x08},  // 0E BS
    {0x09, 0x09, 0x09, 0x09},  // 0F TAB
    {'q', 'Q', 0xC0, 0xC0},    // 10
    {'w', 'W', 0xC3, 0xC3},    // 11
    {'e', 'E', 0xB2, 0xA8},    // 12
    {'r', 'R', 0xBD, 0xBD},    // 13
    {'t', 'T', 0xB6, 0xB6},    // 14
    {'y', 'Y', 0xDD, 0xDD},    // 15
    {'u', 'U', 0xC5, 0xC5},    // 16
    {'i', 'I', 0xC6, 0xC6},    // 17
    {'o', 'O', 0xD7, 0xD7},    // 18
    {'p', 'P', 0xBE, 0xBE},    // 19
    {'@', '~', 0xDE, 0xDE},    // 1A
    {'[', '{', 0xDF, 0xA2},    // 1B
    {0x0D, 0x0D, 0x0D, 0x0D},  // 1C RETURN
    {'a', 'A', 0xC1, 0xC1},    // 1D
    {'s', 'S', 0xC4, 0xC4},    // 1E
    {'d', 'D', 0xBC, 0xBC},    // 1F
    {'f', 'F', 0xCA, 0xCA},    // 20
    {'g', 'G', 0xB7, 0xB7},    // 21
    {'h', 'H', 0xB8, 0xB8},    // 22
    {'j', 'J', 0xCF, 0xCF},    // 23
    {'k', 'K', 0xC9, 0xC9},    // 24
    {'l', 'L', 0xD8, 0xD8},    // 25
    {';', '+', 0xDA, 0xDA},    // 26
    {':', '*', 0xB9, 0xB9},    // 27
    {']', '}', 0xD1, 0xA3},    // 28
    {'z', 'Z', 0xC2, 0xAF},    // 29
    {'x', 'X', 0xBB, 0xBB},    // 2A
    {'c', 'C', 0xBF, 0xBF},    // 2B
    {'v', 'V', 0xCB, 0xCB},    // 2C
    {'b', 'B', 0xBA, 0xBA},    // 2D
    {'n', 'N', 0xD0, 0xD0},    // 2E
    {'m', 'M', 0xD3, 0xD3},    // 2F
    {',', '<', 0xC8, 0xA4},    // 30
    {'.', '>', 0xD9, 0xA1},    // 31
    {'/', '?', 0xD2, 0xA5},    // 32
    {'_', '_', 0xDB, 0xDB},    // 33
    {' ', ' ', ' ', ' '},      // 34 SPACE
}};

// The keypad, 40h-50h: the same character in every shift state.
constexpr std::array<uint8_t, 0x11> KEYPAD = {'-', '/', '7', '8', '9', '*', '4', '5', '6',
                                              '+', '1', '2', '3', '=', '0', ',', '.'};
constexpr uint8_t FIRST_KEYPAD = 0x40;
constexpr uint8_t LAST_KEYPAD = 0x50;

// Keys whose word is their code x 256: XFER, ROLL UP/DOWN, INS, DEL, the arrows,
// HOME/CLR and HELP (35h-3Fh); NFER and vf.1-vf.5 (51h-56h).
constexpr bool is_code_only(uint8_t scan) { return (scan >= 0x35 && scan <= 0x3F) || (scan >= 0x51 && scan <= 0x56); }

constexpr uint8_t LAST_FUNCTION_KEY = 0x6B;
constexpr uint8_t FUNCTION_SHIFT_OFFSET = 0x20;
constexpr uint8_t FUNCTION_CTRL_OFFSET = 0x30;

// CTRL with a main key: the control character where ASCII has one.
uint8_t control_character(const MainKey& key) {
  uint8_t c = key.normal;
  if ((c >= 'a' && c <= 'z') || c == '@' || c == '[' || c == '\\' || c == ']' || c == '^' || c == '_')
    return uint8_t(c & 0x1F);
  return c;
}

uint8_t main_character(uint8_t scan, uint8_t shift_state) {
  const MainKey& key = MAIN_KEYS[scan];
  bool shift = shift_state & SHIFT_STATE_SHIFT;
  if (shift_state & SHIFT_STATE_CTRL) return control_character(key);
  if (shift_state & SHIFT_STATE_KANA) return shift ? key.kana_shifted : key.kana;
  bool letter = key.normal >= 'a' && key.normal <= 'z';
  if (letter && (shift_state & SHIFT_STATE_CAPS)) shift = !shift;
  return shift ? key.shifted : key.normal;
}

constexpr KeyName KEY_NAMES[] = {
    {"ESC", 0x00},     {"1", 0x01},      {"2", 0x02},      {"3", 0x03},     {"4", 0x04},    {"5", 0x05},
    {"6", 0x06},       {"7", 0x07},      {"8", 0x08},      {"9", 0x09},     {"0", 0x0A},    {"YEN", 0x0D},
    {"BS", 0x0E},      {"TAB", 0x0F},    {"Q", 0x10},      {"W", 0x11},     {"E", 0x12},    {"R", 0x13},
    {"T", 0x14},       {"Y", 0x15},      {"U", 0x16},      {"I", 0x17},     {"O", 0x18},    {"P", 0x19},
    {"RETURN", 0x1C},  {"A", 0x1D},      {"S", 0x1E},      {"D", 0x1F},     {"F", 0x20},    {"G", 0x21},
    {"H", 0x22},       {"J", 0x23},      {"K", 0x24},      {"L", 0x25},     {"Z", 0x29},    {"X", 0x2A},
    {"C", 0x2B},       {"V", 0x2C},      {"B", 0x2D},      {"N", 0x2E},     {"M", 0x2F},    {"SPACE", 0x34},
    {"ROLLUP", 0x36},  {"ROLLDOWN", 0x37}, {"INS", 0x38},  {"DEL", 0x39},   {"UP", 0x3A},   {"LEFT", 0x3B},
    {"RIGHT", 0x3C},   {"DOWN", 0x3D},   {"HOME", 0x3E},   {"HELP", 0x3F},  {"KP7", 0x42},  {"KP8", 0x43},
    {"KP9", 0x44},     {"KP4", 0x46},    {"KP5", 0x47},    {"KP6", 0x48},   {"KP1", 0x4A},  {"KP2", 0x4B},
    {"KP3", 0x4C},     {"KP0", 0x4E},    {"STOP", 0x60},   {"COPY", 0x61},  {"F1", 0x62},   {"F2", 0x63},
    {"F3", 0x64},      {"F4", 0x65},     {"F5", 0x66},     {"F6", 0x67},    {"F7", 0x68},   {"F8", 0x69},
    {"F9", 0x6A},      {"F10", 0x6B},    {"SHIFT", 0x70},  {"CAPS", 0x71},  {"KANA", 0x72}, {"GRPH", 0x73},
    {"CTRL", 0x74},
};

}  // namespace

std::optional<uint16_t> key_word(uint8_t scan, uint8_t shift_state) {
  if (scan < MAIN_KEYS.size()) return uint16_t(scan << 8 | main_character(scan, shift_state));
  if (is_code_only(scan)) return uint16_t(scan << 8);
  if (scan >= FIRST_KEYPAD && scan <= LAST_KEYPAD) return uint16_t(scan << 8 | KEYPAD[scan - FIRST_KEYPAD]);
  if (scan >= SCAN_F1 && scan <= LAST_FUNCTION_KEY) {
    uint8_t code = scan;
    if (shift_state & SHIFT_STATE_CTRL) {
      code = uint8_t(scan + FUNCTION_CTRL_OFFSET);
    } else if (shift_state & SHIFT_STATE_SHIFT) {
      code = uint8_t(scan + FUNCTION_SHIFT_OFFSET);
    }
    return uint16_t(code << 8);
  }
  return std::nullopt;
}

std::span<const KeyName> key_names() { return KEY_NAMES; }

std::optional<uint8_t> scan_code(std::string_view name) {
  auto same = [name](const KeyName& key) {
    return std::ranges::equal(name, key.name, [](char a, char b) { return std::toupper(uint8_t(a)) == b; });
  };
  auto it = std::ranges::find_if(KEY_NAMES, same);
  if (it == std::end(KEY_NAMES)) return std::nullopt;
  return it->scan;
}

}  // namespace machine::pc98
