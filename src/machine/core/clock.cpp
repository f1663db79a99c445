/*
 * Keeps events sorted by due time, then id, so the front one is next and ties run in the order
 * scheduled.
 */
#include "machine/core/clock.h"

#include <algorithm>

namespace machine {

Clock::EventId Clock::schedule_at(Nanoseconds when_ns, Action action) {
  EventId id = next_id_++;
  // A time already past becomes now, so the clock never steps back.
  Event event{std::max(when_ns, now_ns_), id, std::move(action)};
  auto at = std::upper_bound(events_.begin(), events_.end(), event, [](const Event& a, const Event& b) {
    return a.when_ns < b.when_ns || (a.when_ns == b.when_ns && a.id < b.id);
  });
  events_.insert(at, std::move(event));
  note_next_due();
  return id;
}

void Clock::cancel(EventId id) {
  std::erase_if(events_, [id](const Event& e) { return e.id == id; });
  note_next_due();
}

void Clock::run_due(Nanoseconds until_ns) {
  while (!events_.empty() && events_.front().when_ns <= until_ns) {
    // Taken out before it runs, as the action may itself schedule or cancel events.
    Event event = std::move(events_.front());
    events_.erase(events_.begin());
    note_next_due();
    now_ns_ = event.when_ns;
    event.action();
  }
  now_ns_ = std::max(now_ns_, until_ns);
}

bool Clock::skip_to_next_event() {
  if (events_.empty()) return false;
  // Runs the others due at that moment too.
  run_due(events_.front().when_ns);
  return true;
}

}  // namespace machine
