#pragma once
// Which PC-98 key each host key is, by its place on the keyboard (SDL scan codes), as
// PC-98 emulators map them: Alt is GRPH, Page Down ROLL UP, Page Up ROLL DOWN, Home
// HOME/CLR, End HELP, \ (or `) the yen key, F1-F10 f.1-f.10, F11 KANA, Caps Lock CAPS,
// Pause STOP, Print Screen COPY, the keypad the keypad. Letters, digits and the other
// main keys stand where the PC-98's JIS keyboard has them.

#include <SDL_scancode.h>

#include <cstdint>
#include <optional>
#include <span>

namespace host {

struct HostKey {
  SDL_Scancode host;
  uint8_t scan;  // the PC-98 scan code
};

std::span<const HostKey> host_keys();

// The PC-98 scan code of a host key; none for keys the PC-98 does not have.
std::optional<uint8_t> pc98_scan(SDL_Scancode host);

}  // namespace host
