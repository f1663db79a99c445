#pragma once
// What the window's events do to the machine: host keys go down and up on the PC-98
// keyboard while they are held (so the key-state bitmap shows GRPH, f.4 and f.5 held),
// losing the focus lets every key go, and closing the window asks the program to end.
// The PC-98's CAPS lock follows the host's Caps Lock: from the start, and again when
// the window gets the focus back (the host's lock may have changed meanwhile).
// Alt+Enter is the host's: it turns the window to the whole screen and back, and
// neither it nor the GRPH it was held with stays on the PC-98.

#include <SDL_events.h>
#include <SDL_keyboard.h>

#include <functional>
#include <map>

#include "machine/machine.h"

namespace host {

class WindowInput {
 public:
  // Closing presses ESC, again every ESC_REPEAT_NS (a panel screen or a wait takes one
  // ESC back to the list, the list one more to end), and stops the machine when the
  // program has not ended after CLOSE_GRACE_NS.
  static constexpr machine::Nanoseconds ESC_REPEAT_NS = 250 * machine::NS_PER_MS;
  static constexpr machine::Nanoseconds ESC_HELD_NS = 50 * machine::NS_PER_MS;
  static constexpr machine::Nanoseconds CLOSE_GRACE_NS = machine::NS_PER_S;

  // `host_mods` tells the host's modifier state, Caps Lock among it.
  using HostMods = std::function<SDL_Keymod()>;
  explicit WindowInput(machine::Machine& machine, HostMods host_mods = SDL_GetModState);

  // Passes one event on; true when it was input the program may be waiting for.
  bool handle(const SDL_Event& event);
  bool closing() const { return closing_; }
  // What Alt+Enter does.
  void on_fullscreen_key(std::function<void()> toggle) { toggle_fullscreen_ = std::move(toggle); }

 private:
  bool key_down(const SDL_KeyboardEvent& key);
  bool key_up(const SDL_KeyboardEvent& key);
  bool fullscreen_key(const SDL_KeyboardEvent& key);
  void release_all();
  void follow_host_caps();
  void close();

  machine::Machine& machine_;
  HostMods host_mods_;
  std::function<void()> toggle_fullscreen_;
  std::map<SDL_Scancode, uint8_t> held_;  // host keys down, and the PC-98 key each is
  bool closing_ = false;
};

}  // namespace host
