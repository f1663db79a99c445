#include "machine/core/clock.h"

#include <algorithm>
#include <limits>

namespace machine {

Clock::EventId Clock::schedule_at(Nanoseconds when_ns, Action action) {
  EventId id = next_id_++;
  Event event{std::max(when_ns, now_ns_), id, std::move(action)};
  auto at = std::upper_bound(events_.begin(), events_.end(), event, [](const Event& a, const Event& b) {
    return a.when_ns < b.when_ns || (a.when_ns == b.when_ns && a.id < b.id);
  });
  events_.insert(at, std::move(event));
  return id;
}

void Clock::cancel(EventId id) {
  std::erase_if(events_, [id](const Event& e) { return e.id == id; });
}

void Clock::run_due(Nanoseconds until_ns) {
  while (!events_.empty() && events_.front().when_ns <= until_ns) {
    Event event = std::move(events_.front());
    events_.erase(events_.begin());
    now_ns_ = event.when_ns;
    event.action();
  }
  now_ns_ = std::max(now_ns_, until_ns);
}

void Clock::advance(Nanoseconds delta_ns) { run_due(now_ns_ + delta_ns); }

bool Clock::skip_to_next_event() {
  if (events_.empty()) return false;
  run_due(events_.front().when_ns);
  return true;
}

Nanoseconds Clock::next_event_ns() const {
  return events_.empty() ? std::numeric_limits<Nanoseconds>::max() : events_.front().when_ns;
}

}  // namespace machine
