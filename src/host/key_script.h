#pragma once
// The key script of the headless runner: tokens separated by white space.
//
//   KEY               press and release (ESC, 0-9, A-Z, YEN, BS, TAB, RETURN, SPACE,
//                     ROLLUP, ROLLDOWN, INS, DEL, UP, LEFT, RIGHT, DOWN, HOME, HELP,
//                     KP0-KP9, F1-F10, STOP, COPY; any case), or by the name of the
//                     host key the window puts there: PAGEDOWN, PAGEUP, BACKSPACE, ENTER,
//                     PAUSE, DELETE, INSERT, ALT (= GRPH), F11 (= KANA)
//   SHIFT+KEY, CTRL+KEY, GRPH+KEY (and chains such as SHIFT+CTRL+KEY)
//                     the modifiers held around the press
//   hold:KEY:MS       KEY (or SHIFT, CTRL, GRPH) held in the bitmap for MS ms
//   caps, kana        toggle the lock
//   wait:MS           MS ms pass
//                     (MS of hold and wait at most SCRIPT_MS_MAX)
//   shot:F.png, vram:F, dump:F.json
//                     write a screenshot, the dots, the machine's state at that moment

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace host {

struct KeyPress {
  std::vector<uint8_t> modifiers;  // scan codes, pressed in order, released in reverse
  uint8_t scan = 0;
  friend bool operator==(const KeyPress&, const KeyPress&) = default;
};

struct KeyHold {
  uint8_t scan = 0;
  uint32_t ms = 0;
  friend bool operator==(const KeyHold&, const KeyHold&) = default;
};

struct LockToggle {
  enum Lock { CAPS, KANA } lock = CAPS;
  friend bool operator==(const LockToggle&, const LockToggle&) = default;
};

struct Wait {
  uint32_t ms = 0;
  friend bool operator==(const Wait&, const Wait&) = default;
};

struct Capture {
  enum Kind { SCREENSHOT, VRAM, DUMP } kind = SCREENSHOT;
  std::string path;
  friend bool operator==(const Capture&, const Capture&) = default;
};

using KeyToken = std::variant<KeyPress, KeyHold, LockToggle, Wait, Capture>;

// The longest time a token, the key gap or the tail may take: a day of virtual time.
constexpr uint32_t SCRIPT_MS_MAX = 24 * 60 * 60 * 1000;

// A token the script cannot use; the message names it.
struct KeyScriptError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

std::vector<KeyToken> parse_key_script(std::string_view script);

// The token that asks for `capture` ("shot:F.png").
std::string capture_token(const Capture& capture);

}  // namespace host
