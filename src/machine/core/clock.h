#pragma once
// Virtual time and the events scheduled on it. The machine is single-threaded: events
// run when the clock passes them, at the next platform call, in time order.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

namespace machine {

using Nanoseconds = uint64_t;

constexpr Nanoseconds NS_PER_MS = 1'000'000;
constexpr Nanoseconds NS_PER_S = 1'000'000'000;

class Clock {
 public:
  using EventId = uint64_t;
  using Action = std::function<void()>;

  Nanoseconds now_ns() const { return now_ns_; }

  EventId schedule_at(Nanoseconds when_ns, Action action);
  EventId schedule_in(Nanoseconds delay_ns, Action action) { return schedule_at(now_ns_ + delay_ns, std::move(action)); }
  void cancel(EventId id);

  // Moves the clock forward, running each event that falls due on the way, in order,
  // with the clock standing at the event's time while it runs. Every platform call
  // advances the clock, and almost always no event falls due: that case stays inline.
  void advance(Nanoseconds delta_ns) {
    if (!advance_quiet(delta_ns)) run_due(now_ns_ + delta_ns);
  }
  // The same as advance() when no event falls due on the way and no wake() holds, and
  // then true; false, with the clock left as it was, otherwise.
  bool advance_quiet(Nanoseconds delta_ns) {
    const Nanoseconds until_ns = now_ns_ + delta_ns;
    if (until_ns >= quiet_until_ns_) return false;
    now_ns_ = until_ns;
    return true;
  }
  // How many advance_quiet(delta_ns) in a row would succeed, `wanted` at most.
  size_t quiet_advances(Nanoseconds delta_ns, size_t wanted) const {
    if (quiet_until_ns_ <= now_ns_) return 0;
    return size_t(std::min<Nanoseconds>(wanted, (quiet_until_ns_ - now_ns_ - 1) / delta_ns));
  }
  // Every advance_quiet fails from now until quiet_again(): the machine has something
  // to look at on its next step besides the events (a stop asked for, an interrupt
  // request the processor may take), so that a single test covers all of it.
  void wake() {
    awake_ = true;
    quiet_until_ns_ = 0;
  }
  void quiet_again() {
    awake_ = false;
    note_next_due();
  }
  // Moves the clock to the next scheduled event and runs it; false when none waits.
  bool skip_to_next_event();
  // The time of the next scheduled event, or UINT64_MAX.
  Nanoseconds next_event_ns() const { return next_due_ns_; }

 private:
  struct Event {
    Nanoseconds when_ns;
    EventId id;
    Action action;
  };
  void run_due(Nanoseconds until_ns);
  // Keeps next_due_ns_ at the front of the queue after any change to it.
  void note_next_due() {
    next_due_ns_ = events_.empty() ? std::numeric_limits<Nanoseconds>::max() : events_.front().when_ns;
    quiet_until_ns_ = awake_ ? 0 : next_due_ns_;
  }

  Nanoseconds now_ns_ = 0;
  EventId next_id_ = 1;
  std::vector<Event> events_;  // kept sorted by (when_ns, id)
  Nanoseconds next_due_ns_ = std::numeric_limits<Nanoseconds>::max();
  // next_due_ns_, or 0 while awake.
  Nanoseconds quiet_until_ns_ = std::numeric_limits<Nanoseconds>::max();
  bool awake_ = false;
};

}  // namespace machine
