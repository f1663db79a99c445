/*
 * Puts a whole key script on the machine's clock at construction. schedule places each token's
 * events and returns the time from which the next gap counts. The events run later, as the clock
 * reaches them, and work the keyboard or call the capture writer. Captures are also listed in
 * captures_, where each is marked when its time comes, so missed_captures can tell which the run
 * never reached.
 */
#include "host/key_player.h"

#include "host/capture.h"
#include "machine/pc98/keyboard.h"

namespace host {
namespace {

// Far short of where the clock's count wraps: the tail and the run after it fit.
constexpr machine::Nanoseconds SCRIPT_NS_MAX = machine::Nanoseconds{1} << 62;

// Joins several lambdas into one object for std::visit, which calls the one that fits the token's
// type. A token type without a lambda does not compile.
template <class... Ts>
struct Overloaded : Ts... {
  using Ts::operator()...;
};
// Spelled out for compilers that deduce no aggregate's template arguments (clang 14).
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

}  // namespace

// The capture and tail events hold `this`, so the player has to stay at its address while they can
// still run.
KeyScriptPlayer::KeyScriptPlayer(machine::Machine& machine, const std::vector<KeyToken>& tokens, ScriptTiming timing,
                                 CaptureWriter write)
    : machine_(machine), timing_(timing), write_(std::move(write)) {
  if (!write_) write_ = [this](const Capture& capture) { write_capture(machine_, capture); };
  machine::Nanoseconds at_ns = machine_.clock().now_ns();
  check_length(tokens, timing_);
  // With a 100 ms gap from time 0, a press comes at 100 ms, a 500 ms wait then lasts from 200 to
  // 700, and the next press comes at 800.
  for (const KeyToken& token : tokens) at_ns = schedule(token, at_ns + timing_.key_gap_ns);
  // The tail counts from the end of the last token. Without one, no stop is scheduled here.
  if (timing_.tail_ns) machine_.clock().schedule_at(at_ns + *timing_.tail_ns, [this] { machine_.request_stop(); });
}

// Before anything is scheduled, so a refused script leaves nothing on the clock.
void KeyScriptPlayer::check_length(const std::vector<KeyToken>& tokens, ScriptTiming timing) {
  machine::Nanoseconds length_ns = 0;
  for (const KeyToken& token : tokens) {
    uint32_t ms = 0;
    if (const auto* hold = std::get_if<KeyHold>(&token)) ms = hold->ms;
    if (const auto* wait = std::get_if<Wait>(&token)) ms = wait->ms;
    length_ns += timing.key_gap_ns + ms * machine::NS_PER_MS;
    // Tested at each token, so the sum is caught soon after passing the limit instead of growing
    // until it wraps.
    if (length_ns > SCRIPT_NS_MAX) throw KeyScriptError("key script: longer than the machine's clock can count");
  }
}

machine::Nanoseconds KeyScriptPlayer::schedule(const KeyToken& token, machine::Nanoseconds at_ns) {
  machine::Clock& clock = machine_.clock();
  machine::pc98::Keyboard& keyboard = machine_.keyboard();
  return std::visit(
      Overloaded{
          // Released half a gap later, before the next token comes.
          [&](const KeyPress& press) {
            // The press is copied into the event, since the token list may be gone when it runs.
            // Modifiers go down before the key and come up after it, in reverse order, so the key
            // is never seen without them.
            clock.schedule_at(at_ns, [&keyboard, press] {
              for (uint8_t modifier : press.modifiers) keyboard.key_down(modifier);
              keyboard.key_down(press.scan);
            });
            clock.schedule_at(at_ns + timing_.key_gap_ns / 2, [&keyboard, press] {
              keyboard.key_up(press.scan);
              for (auto it = press.modifiers.rbegin(); it != press.modifiers.rend(); ++it) keyboard.key_up(*it);
            });
            return at_ns;
          },
          [&](const KeyHold& hold) {
            machine::Nanoseconds until_ns = at_ns + hold.ms * machine::NS_PER_MS;
            clock.schedule_at(at_ns, [&keyboard, scan = hold.scan] { keyboard.key_down(scan); });
            clock.schedule_at(until_ns, [&keyboard, scan = hold.scan] { keyboard.key_up(scan); });
            // The next gap starts at the release, so a held key does not overlap the token after
            // it.
            return until_ns;
          },
          [&](const LockToggle& toggle) {
            clock.schedule_at(at_ns, [&keyboard, lock = toggle.lock] {
              if (lock == LockToggle::CAPS) {
                keyboard.toggle_caps();
              } else {
                keyboard.toggle_kana();
              }
            });
            return at_ns;
          },
          [&](const Wait& wait) { return at_ns + wait.ms * machine::NS_PER_MS; },
          [&](const Capture& capture) {
            captures_.push_back({capture});
            // An index still fits after captures_ has grown, where a reference to the element
            // might not.
            clock.schedule_at(at_ns, [this, index = captures_.size() - 1] {
              ScriptCapture& scheduled = captures_[index];
              // Set before writing, so a capture whose write fails is not also reported as missed.
              scheduled.came = true;
              try {
                write_(scheduled.capture);
              } catch (const CaptureError& error) {
                // Kept here instead of being thrown through the clock that runs the event.
                failure_ = error.what();
                machine_.request_stop();
              }
            });
            return at_ns;
          },
      },
      token);
}

// Tells something only after the run: before it, every capture in the script counts as missed.
std::vector<Capture> KeyScriptPlayer::missed_captures() const {
  std::vector<Capture> missed;
  for (const ScriptCapture& scheduled : captures_) {
    if (!scheduled.came) missed.push_back(scheduled.capture);
  }
  return missed;
}

}  // namespace host
