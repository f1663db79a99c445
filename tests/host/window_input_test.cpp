// The window's events on the machine: keys held while held, the host's repeat, the
// focus lost and regained, CAPS as the host's Caps Lock, and what closing the window does to a program that ends and to one
// that does not.
#include <gtest/gtest.h>

#include "host/window_input.h"
#include "machine/pc98/keyboard.h"
#include "runtime/cpu.h"
#include "runtime/regs.h"

namespace host {
namespace {

using machine::pc98::Keyboard;

// Every field not set here stays zero from `event{}`, the modifiers in keysym.mod among them. A
// test that needs modifiers in the event itself adds them with with_mods.
SDL_Event key_event(Uint32 type, SDL_Scancode host, bool repeat = false) {
  SDL_Event event{};
  event.type = type;
  event.key.keysym.scancode = host;
  event.key.repeat = repeat ? 1 : 0;
  event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  return event;
}

SDL_Event down(SDL_Scancode host, bool repeat = false) { return key_event(SDL_KEYDOWN, host, repeat); }
SDL_Event up(SDL_Scancode host) { return key_event(SDL_KEYUP, host); }

SDL_Event window_event(SDL_WindowEventID id) {
  SDL_Event event{};
  event.type = SDL_WINDOWEVENT;
  event.window.event = id;
  return event;
}

// googletest builds a new fixture for each test, so no held key or lock carries over. The order of
// the members matters: `input` is built from `m` and may ask for host_mods while it is being
// constructed, so both have to be initialised before it.
class Input : public testing::Test {
 protected:
  machine::Machine m{{}};
  // The host's modifier state as SDL would tell it.
  SDL_Keymod host_mods = KMOD_NONE;
  // The lambda reads host_mods at each call, so a test changes the host's state by plain
  // assignment, even after `input` is built.
  WindowInput input{m, [this] { return host_mods; }};
  Keyboard& keyboard = m.keyboard();
};

constexpr uint8_t SCAN_F4 = 0x65;
constexpr uint8_t SCAN_A = 0x1D;

TEST_F(Input, HeldKeysStandInTheBitmapUntilReleased) {
  EXPECT_TRUE(input.handle(down(SDL_SCANCODE_LALT)));
  EXPECT_TRUE(input.handle(down(SDL_SCANCODE_F4)));
  EXPECT_TRUE(keyboard.held(machine::pc98::SCAN_GRPH));
  EXPECT_TRUE(keyboard.held(SCAN_F4));
  EXPECT_EQ(keyboard.shift_state() & machine::pc98::SHIFT_STATE_GRPH, machine::pc98::SHIFT_STATE_GRPH);
  EXPECT_TRUE(input.handle(up(SDL_SCANCODE_F4)));
  EXPECT_FALSE(keyboard.held(SCAN_F4));
  EXPECT_TRUE(keyboard.held(machine::pc98::SCAN_GRPH));
  input.handle(up(SDL_SCANCODE_LALT));
  EXPECT_FALSE(keyboard.held(machine::pc98::SCAN_GRPH));
}

SDL_Event with_mods(SDL_Event event, SDL_Keymod mods) {
  event.key.keysym.mod = Uint16(mods);
  return event;
}

// Alt comes down before Enter, so it has already reached the PC-98 as GRPH when the combination is
// recognised. The combination therefore has to let GRPH go again, besides keeping Enter away from
// the program.
TEST_F(Input, AltEnterTurnsFullscreenBothWaysAndLeavesNothingOnThePc98) {
  int toggles = 0;
  input.on_fullscreen_key([&toggles] { ++toggles; });
  for (SDL_Scancode enter : {SDL_SCANCODE_RETURN, SDL_SCANCODE_KP_ENTER, SDL_SCANCODE_RETURN}) {
    input.handle(down(SDL_SCANCODE_LALT));
    // Empties the buffer of whatever the Alt press left in it, so that the take_key after the
    // releases tells only of Enter and the releases.
    while (keyboard.take_key()) {
    }
    EXPECT_FALSE(input.handle(with_mods(down(enter), KMOD_LALT)));
    // The repeat must not toggle as well: three rounds of press and repeat have to give 3 toggles,
    // not 6.
    EXPECT_FALSE(input.handle(with_mods(down(enter, true), KMOD_LALT)));
    EXPECT_FALSE(keyboard.held(machine::pc98::SCAN_GRPH));
    EXPECT_FALSE(keyboard.held(0x1C));
    EXPECT_FALSE(input.handle(up(enter)));
    // False because GRPH already went up with the combination, so this release has nothing left to
    // release.
    EXPECT_FALSE(input.handle(up(SDL_SCANCODE_LALT)));
    EXPECT_FALSE(keyboard.take_key());
    EXPECT_EQ(keyboard.shift_state() & machine::pc98::SHIFT_STATE_GRPH, 0);
  }
  EXPECT_EQ(toggles, 3);
  // Enter alone is the PC-98's RETURN.
  EXPECT_TRUE(input.handle(down(SDL_SCANCODE_RETURN)));
  EXPECT_TRUE(keyboard.held(0x1C));
  EXPECT_EQ(toggles, 3);
}

TEST_F(Input, TheHostsRepeatRepeatsKeysButNotLocks) {
  input.handle(down(SDL_SCANCODE_A));
  input.handle(down(SDL_SCANCODE_A, true));
  input.handle(up(SDL_SCANCODE_A));
  // A key word has the scan code in its high byte and the character in its low one: 0x1D and 'a'
  // (0x61) give 0x1D61. The press and the repeat put in one word each, the release none.
  EXPECT_EQ(keyboard.take_key(), uint16_t(SCAN_A << 8 | 'a'));
  EXPECT_EQ(keyboard.take_key(), uint16_t(SCAN_A << 8 | 'a'));
  EXPECT_FALSE(keyboard.take_key());

  input.handle(down(SDL_SCANCODE_CAPSLOCK));
  // A repeat taken as a press would turn CAPS off again, and the check after the release would
  // fail.
  EXPECT_FALSE(input.handle(down(SDL_SCANCODE_CAPSLOCK, true)));
  input.handle(up(SDL_SCANCODE_CAPSLOCK));
  EXPECT_TRUE(keyboard.shift_state() & machine::pc98::SHIFT_STATE_CAPS);
  // F11 works KANA, a lock too: it is still on after the key has gone up.
  input.handle(down(SDL_SCANCODE_F11));
  input.handle(up(SDL_SCANCODE_F11));
  EXPECT_TRUE(keyboard.shift_state() & machine::pc98::SHIFT_STATE_KANA);
  input.handle(down(SDL_SCANCODE_CAPSLOCK));
  EXPECT_FALSE(keyboard.shift_state() & machine::pc98::SHIFT_STATE_CAPS);
}

// Both host keys drive the single SCAN_SHIFT, so the release of one must not lift it while the
// other is down.
TEST_F(Input, ShiftGoesUpWithTheLastOfBothShiftKeys) {
  input.handle(down(SDL_SCANCODE_LSHIFT));
  input.handle(down(SDL_SCANCODE_RSHIFT));
  input.handle(up(SDL_SCANCODE_LSHIFT));
  EXPECT_TRUE(keyboard.held(machine::pc98::SCAN_SHIFT));
  input.handle(up(SDL_SCANCODE_RSHIFT));
  EXPECT_FALSE(keyboard.held(machine::pc98::SCAN_SHIFT));
}

// Once the focus is gone, releases may go to another window, and a key still held here would stay
// down for the program.
TEST_F(Input, LosingTheFocusLetsEveryKeyGo) {
  input.handle(down(SDL_SCANCODE_LALT));
  input.handle(down(SDL_SCANCODE_F5));
  input.handle(window_event(SDL_WINDOWEVENT_FOCUS_LOST));
  EXPECT_FALSE(keyboard.held(machine::pc98::SCAN_GRPH));
  EXPECT_FALSE(keyboard.held(0x66));
  // Their releases, when they come, change nothing.
  EXPECT_FALSE(input.handle(up(SDL_SCANCODE_LALT)));
}

TEST_F(Input, KeysThePc98LacksAreNotInput) {
  EXPECT_FALSE(input.handle(down(SDL_SCANCODE_F12)));
  EXPECT_FALSE(input.handle(window_event(SDL_WINDOWEVENT_EXPOSED)));
  EXPECT_EQ(keyboard.buffered(), 0u);
}

struct StartCase {
  SDL_Keymod host_mods;
  bool caps;
};

// No event is handled in this test, so the state it checks comes from constructing WindowInput
// alone.
class CapsAtStart : public testing::TestWithParam<StartCase> {};

TEST_P(CapsAtStart, IsTheHostsCapsLock) {
  machine::Machine m{{}};
  WindowInput input{m, [] { return GetParam().host_mods; }};
  EXPECT_EQ(m.keyboard().held(machine::pc98::SCAN_CAPS), GetParam().caps);
  EXPECT_EQ((m.keyboard().shift_state() & machine::pc98::SHIFT_STATE_CAPS) != 0, GetParam().caps);
  EXPECT_EQ(m.keyboard().buffered(), 0u) << "following the host is no key press";
}

// The mixed masks show that the KMOD_CAPS bit alone decides: other modifiers neither hide it nor
// stand in for it.
INSTANTIATE_TEST_SUITE_P(Mods, CapsAtStart,
                         testing::Values(StartCase{KMOD_NONE, false}, StartCase{KMOD_CAPS, true},
                                         StartCase{SDL_Keymod(KMOD_CAPS | KMOD_LSHIFT | KMOD_NUM), true},
                                         StartCase{SDL_Keymod(KMOD_NUM | KMOD_LSHIFT), false}));

TEST_F(Input, CapsFollowsTheHostWhenTheFocusComesBack) {
  input.handle(window_event(SDL_WINDOWEVENT_FOCUS_LOST));
  host_mods = KMOD_CAPS;  // turned on in another window
  input.handle(window_event(SDL_WINDOWEVENT_FOCUS_GAINED));
  EXPECT_TRUE(keyboard.held(machine::pc98::SCAN_CAPS));
  // Caps Lock in the window turns both over; they stay in step.
  input.handle(down(SDL_SCANCODE_CAPSLOCK));
  input.handle(up(SDL_SCANCODE_CAPSLOCK));
  // The real host would have turned its own lock off with that key press, so the test does the
  // same by hand. Regaining the focus must then take over the host's state, not flip CAPS once
  // more.
  host_mods = KMOD_NONE;
  EXPECT_FALSE(keyboard.held(machine::pc98::SCAN_CAPS));
  input.handle(window_event(SDL_WINDOWEVENT_FOCUS_GAINED));
  EXPECT_FALSE(keyboard.held(machine::pc98::SCAN_CAPS));
  EXPECT_EQ(keyboard.buffered(), 0u);
}

// Reads keys from the BIOS and ends at the `escapes`-th ESC, with the number of ESCs
// it needed as exit code; with `escapes` 0 it never ends.
int read_until_esc(int escapes) {
  int seen = 0;
  for (;;) {
    runtime::Regs regs;
    // The call returns the scan code in AH, so the function number has to be set anew on each
    // pass.
    regs.set_ah(0x05);
    runtime::int86(0x18, regs);
    // BH is zero when no key was waiting, and the loop just asks again. `++seen` comes last in the
    // condition, so it counts only ESC; as it is at least 1 when compared, an `escapes` of 0 never
    // matches.
    if (regs.bh() != 0 && regs.ah() == machine::pc98::SCAN_ESC && ++seen == escapes) return seen;
  }
}

// Has to be called before run_program, which returns only when the run is over; the close then
// happens in the middle of the program, on the machine's clock. `input` is captured by reference
// and must outlive the scheduled event.
void close_at(machine::Machine& m, WindowInput& input, machine::Nanoseconds at_ns) {
  m.clock().schedule_at(at_ns, [&input] {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    input.handle(quit);
  });
}

TEST_F(Input, ClosingPressesEscForTheProgram) {
  close_at(m, input, 10 * machine::NS_PER_MS);
  machine::RunResult result = m.run_program([] { return read_until_esc(1); }, "");
  EXPECT_TRUE(result.ended);
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_TRUE(input.closing());
  // Bounds the time from the close at 10 ms to the program's end, so a late ESC fails too.
  EXPECT_LT(m.clock().now_ns(), 100 * machine::NS_PER_MS);
}

// There is a single close, so the second ESC must come from WindowInput itself, and before the
// grace runs out.
TEST_F(Input, ClosingPressesEscAgainForAProgramOneScreenDeep) {
  close_at(m, input, 10 * machine::NS_PER_MS);
  machine::RunResult result = m.run_program([] { return read_until_esc(2); }, "");
  EXPECT_TRUE(result.ended);
  EXPECT_EQ(result.exit_code, 2);
  EXPECT_LT(m.clock().now_ns(), 10 * machine::NS_PER_MS + WindowInput::CLOSE_GRACE_NS);
}

TEST_F(Input, AProgramThatDoesNotEndIsStoppedASecondAfterTheClose) {
  close_at(m, input, 10 * machine::NS_PER_MS);
  // A second close changes nothing.
  close_at(m, input, 500 * machine::NS_PER_MS);
  machine::RunResult result = m.run_program([] { return read_until_esc(0); }, "");
  EXPECT_FALSE(result.ended);
  EXPECT_GE(m.clock().now_ns(), 10 * machine::NS_PER_MS + WindowInput::CLOSE_GRACE_NS);
  // Had the close at 500 ms started the grace again, the run would have gone on until at least 500
  // ms plus the grace, well past this limit.
  EXPECT_LT(m.clock().now_ns(), 20 * machine::NS_PER_MS + WindowInput::CLOSE_GRACE_NS);
}

}  // namespace
}  // namespace host
