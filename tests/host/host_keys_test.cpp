// The host keyboard as the PC-98's: the keys people look for, every PC-98 key within
// reach, and the host keys the PC-98 does not have.
#include <gtest/gtest.h>

#include <set>

#include <SDL_keyboard.h>

#include "host/host_keys.h"
#include "machine/pc98/keyboard.h"

namespace host {
namespace {

// Checks the table that turns SDL scancodes into PC-98 scan codes, from both sides. The listed
// cases look up single host keys through pc98_scan and compare them with the scan code of a PC-98
// key name. The other tests walk the whole table, so that no named PC-98 key is out of reach and
// no host key is entered twice, and try keys that must give nothing.
struct KeyCase {
  SDL_Scancode host;
  const char* pc98;
};

class HostKeyMap : public testing::TestWithParam<KeyCase> {};

TEST_P(HostKeyMap, GivesThePc98Key) {
  EXPECT_EQ(pc98_scan(GetParam().host), machine::pc98::scan_code(GetParam().pc98)) << GetParam().pc98;
}

// Several host keys may share a PC-98 key, as both Alt keys do with GRPH. The page keys look
// crossed but are not: PAGEDOWN is ROLLUP, since the text rolls up.
INSTANTIATE_TEST_SUITE_P(
    Cases, HostKeyMap,
    testing::Values(KeyCase{SDL_SCANCODE_LALT, "GRPH"}, KeyCase{SDL_SCANCODE_RALT, "GRPH"},
                    KeyCase{SDL_SCANCODE_PAGEDOWN, "ROLLUP"}, KeyCase{SDL_SCANCODE_PAGEUP, "ROLLDOWN"},
                    KeyCase{SDL_SCANCODE_HOME, "HOME"}, KeyCase{SDL_SCANCODE_END, "HELP"},
                    KeyCase{SDL_SCANCODE_BACKSLASH, "YEN"}, KeyCase{SDL_SCANCODE_GRAVE, "YEN"},
                    KeyCase{SDL_SCANCODE_F1, "F1"}, KeyCase{SDL_SCANCODE_F4, "F4"}, KeyCase{SDL_SCANCODE_F5, "F5"},
                    KeyCase{SDL_SCANCODE_F10, "F10"}, KeyCase{SDL_SCANCODE_F11, "KANA"},
                    KeyCase{SDL_SCANCODE_CAPSLOCK, "CAPS"}, KeyCase{SDL_SCANCODE_PAUSE, "STOP"},
                    KeyCase{SDL_SCANCODE_PRINTSCREEN, "COPY"}, KeyCase{SDL_SCANCODE_KP_1, "KP1"},
                    KeyCase{SDL_SCANCODE_KP_9, "KP9"}, KeyCase{SDL_SCANCODE_KP_0, "KP0"},
                    KeyCase{SDL_SCANCODE_A, "A"}, KeyCase{SDL_SCANCODE_L, "L"}, KeyCase{SDL_SCANCODE_Z, "Z"},
                    KeyCase{SDL_SCANCODE_1, "1"}, KeyCase{SDL_SCANCODE_0, "0"}, KeyCase{SDL_SCANCODE_UP, "UP"},
                    KeyCase{SDL_SCANCODE_LEFT, "LEFT"}, KeyCase{SDL_SCANCODE_RIGHT, "RIGHT"},
                    KeyCase{SDL_SCANCODE_DOWN, "DOWN"}, KeyCase{SDL_SCANCODE_RETURN, "RETURN"},
                    KeyCase{SDL_SCANCODE_KP_ENTER, "RETURN"}, KeyCase{SDL_SCANCODE_ESCAPE, "ESC"},
                    KeyCase{SDL_SCANCODE_BACKSPACE, "BS"}, KeyCase{SDL_SCANCODE_SPACE, "SPACE"},
                    KeyCase{SDL_SCANCODE_TAB, "TAB"}, KeyCase{SDL_SCANCODE_INSERT, "INS"},
                    KeyCase{SDL_SCANCODE_DELETE, "DEL"}, KeyCase{SDL_SCANCODE_LSHIFT, "SHIFT"},
                    KeyCase{SDL_SCANCODE_RSHIFT, "SHIFT"}, KeyCase{SDL_SCANCODE_LCTRL, "CTRL"},
                    KeyCase{SDL_SCANCODE_RCTRL, "CTRL"}));

// Goes by the machine's own list of names, so a key added there fails here until a host key is
// given to it.
TEST(HostKeyMap, EveryNamedPc98KeyHasAHostKey) {
  std::set<uint8_t> reachable;
  for (const HostKey& key : host_keys()) reachable.insert(key.scan);
  for (const machine::pc98::KeyName& key : machine::pc98::key_names()) {
    EXPECT_TRUE(reachable.contains(key.scan)) << key.name;
  }
}

// The insert reports false for a host key already seen. Two entries for one key would leave its
// meaning to the order of the search.
TEST(HostKeyMap, EachHostKeyIsOnePc98Key) {
  std::set<SDL_Scancode> seen;
  for (const HostKey& key : host_keys()) EXPECT_TRUE(seen.insert(key.host).second) << SDL_GetScancodeName(key.host);
}

// ESC has scan code 0, so a missing key needs an answer of its own and cannot be given as the
// number 0.
TEST(HostKeyMap, KeysThePc98LacksGiveNothing) {
  for (SDL_Scancode host : {SDL_SCANCODE_F12, SDL_SCANCODE_LGUI, SDL_SCANCODE_MENU, SDL_SCANCODE_UNKNOWN}) {
    EXPECT_FALSE(pc98_scan(host)) << SDL_GetScancodeName(host);
  }
}

}  // namespace
}  // namespace host
