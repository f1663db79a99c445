#include "host/window_input.h"

#include <algorithm>

#include "host/host_keys.h"
#include "machine/pc98/keyboard.h"

namespace host {

WindowInput::WindowInput(machine::Machine& machine, HostMods host_mods)
    : machine_(machine), host_mods_(std::move(host_mods)) {
  follow_host_caps();
}

bool WindowInput::handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_KEYDOWN:
      return key_down(event.key);
    case SDL_KEYUP:
      return key_up(event.key);
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) release_all();
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) follow_host_caps();
      return false;
    case SDL_QUIT:
      close();
      return true;
    default:
      return false;
  }
}

bool WindowInput::key_down(const SDL_KeyboardEvent& key) {
  if (fullscreen_key(key)) return false;
  std::optional<uint8_t> scan = pc98_scan(key.keysym.scancode);
  if (!scan) return false;
  // The host's repeat stands for the PC-98 keyboard's own; a lock only turns on a press.
  bool lock = *scan == machine::pc98::SCAN_CAPS || *scan == machine::pc98::SCAN_KANA;
  if (key.repeat && lock) return false;
  held_[key.keysym.scancode] = *scan;
  machine_.keyboard().key_down(*scan);
  return true;
}

bool WindowInput::key_up(const SDL_KeyboardEvent& key) {
  auto it = held_.find(key.keysym.scancode);
  if (it == held_.end()) return false;
  uint8_t scan = it->second;
  held_.erase(it);
  // Left and right SHIFT are one PC-98 key: it goes up with the last of them.
  if (std::ranges::none_of(held_, [scan](const auto& other) { return other.second == scan; })) {
    machine_.keyboard().key_up(scan);
  }
  return true;
}

bool WindowInput::fullscreen_key(const SDL_KeyboardEvent& key) {
  SDL_Scancode code = key.keysym.scancode;
  if ((code != SDL_SCANCODE_RETURN && code != SDL_SCANCODE_KP_ENTER) || !(key.keysym.mod & KMOD_ALT)) return false;
  // The Alt keys held go up on the PC-98 now; their own release then finds nothing held.
  std::erase_if(held_, [this](const auto& key_held) {
    bool alt = key_held.first == SDL_SCANCODE_LALT || key_held.first == SDL_SCANCODE_RALT;
    if (alt) machine_.keyboard().key_up(key_held.second);
    return alt;
  });
  if (!key.repeat && toggle_fullscreen_) toggle_fullscreen_();
  return true;
}

void WindowInput::release_all() {
  for (const auto& [host, scan] : held_) machine_.keyboard().key_up(scan);
  held_.clear();
}

// CAPS is a mechanical lock on the PC-98: one press turns it over.
void WindowInput::follow_host_caps() {
  bool host_caps = (host_mods_() & KMOD_CAPS) != 0;
  machine::pc98::Keyboard& keyboard = machine_.keyboard();
  if (keyboard.held(machine::pc98::SCAN_CAPS) != host_caps) keyboard.toggle_caps();
}

void WindowInput::close() {
  if (closing_) return;
  closing_ = true;
  machine::Clock& clock = machine_.clock();
  machine::pc98::Keyboard& keyboard = machine_.keyboard();
  for (machine::Nanoseconds at_ns = 0; at_ns < CLOSE_GRACE_NS; at_ns += ESC_REPEAT_NS) {
    clock.schedule_in(at_ns, [&keyboard] { keyboard.key_down(machine::pc98::SCAN_ESC); });
    clock.schedule_in(at_ns + ESC_HELD_NS, [&keyboard] { keyboard.key_up(machine::pc98::SCAN_ESC); });
  }
  clock.schedule_in(CLOSE_GRACE_NS, [this] { machine_.request_stop(); });
}

}  // namespace host
